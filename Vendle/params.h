// The command line of Vendle: the parameter record and the flags that say what to do.
#pragma once

#include <string>
#include <vector>

struct TParamRec {
  std::vector<std::string> PakMasks{};   // every argument that is not an option, in order
  std::vector<std::string> NameFiles{};  // from each "/names=", in order
  std::string GenNameFile{};             // from "/generatenames="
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
  pfHelp = 8,   // print the usage line and where the options are described, nothing else
};

extern const char kUsageLine[];
extern const char kHelpLine[];

// Fills `params` from the arguments (without the program name) and returns the flags.
int ParseParams(const std::vector<std::string>& args, TParamRec& params);

// True when the arguments hold nothing but "/info", which prints the banner and succeeds.
bool IsInfoAlone(const std::vector<std::string>& args);
