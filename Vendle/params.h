// The command line of Vendle: the parameter record and the flags that say what to do.
#pragma once

#include <string>
#include <vector>

struct TParamRec {
  std::string PakMask{};      // the first argument that is not an option
  std::string NameFile{};     // from "/names="
  std::string GenNameFile{};  // from "/generatenames="
  bool UseNames = false;
  bool GenNames = false;
  bool SkipUnknown = false;
  bool ShowInfo = false;
  bool ListOnly = false;  // "/list": read and inflate every entry, write none

  bool operator==(const TParamRec&) const = default;
};

enum {
  pfUsage = 1,  // print the usage line
  pfInfo = 2,   // print the banner
  pfRun = 4,    // run the extraction
};

extern const char kUsageLine[];

// Fills `params` from the arguments (without the program name) and returns the flags.
int ParseParams(const std::vector<std::string>& args, TParamRec& params);
