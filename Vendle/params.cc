// Options are matched on an ANSI lower-cased copy of each argument; their values are taken
// from the argument as typed.
#include "params.h"

#include "platform.h"

const char kUsageLine[] =
    "Usage: Vendle <PAKFiles> [/names=<NameFile> [/skipunknown]] "
    "[/generatenames=<AdditionalNameFile>] [/info]";

static bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

int ParseParams(const std::vector<std::string>& args, TParamRec& params) {
  if (args.empty()) return pfUsage;
  params = TParamRec();
  int flags = 0;
  for (const std::string& arg : args) {
    std::string lower = arg;
    AnsiLowerCase(lower);
    if (StartsWith(lower, "/names=")) {
      params.UseNames = true;
      if (!params.NameFile.empty()) flags |= pfUsage;
      params.NameFile = arg.substr(7);
    } else if (StartsWith(lower, "/generatenames=")) {
      params.GenNames = true;
      if (!params.GenNameFile.empty()) flags |= pfUsage;
      params.GenNameFile = arg.substr(15);
    } else if (lower == "/skipunknown") {
      params.SkipUnknown = true;
    } else if (lower == "/info") {
      params.ShowInfo = true;
    } else if (lower == "/list") {
      params.ListOnly = true;
    } else if (!params.PakMask.empty()) {
      flags |= pfUsage;
    } else {
      params.PakMask = arg;
    }
  }
  if (params.ShowInfo) flags |= pfInfo;
  if (params.SkipUnknown && !params.UseNames) flags |= pfUsage;
  if (params.UseNames && params.PakMask.empty()) flags |= pfUsage;
  if (!params.PakMask.empty() && !(flags & pfUsage)) flags |= pfRun;
  return flags;
}
