// Options are matched on an ANSI lower-cased copy of each argument; their values are taken
// from the argument as typed. Every other argument is a mask, and "/names=" may be given
// any number of times; a request for help anywhere outweighs everything else.
#include "params.h"

#include <algorithm>

#include "platform/platform.h"
#include "run_status.h"

const char kUsageLine[] =
    "Usage: Vendle <PAKFiles>... [/names=<NameFile>]... [/skipunknown] "
    "[/generatenames=<AdditionalNameFile>] [/list] [/info]";
const char kHelpLine[] = "See \"man Vendle\" or README.md for the options.";

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  AnsiLowerCase(lower);
  return lower;
}

}  // namespace

int ParseParams(const std::vector<std::string>& args, TParamRec& params) {
  if (args.empty()) return pfUsage;
  params = TParamRec();
  if (std::any_of(args.begin(), args.end(), IsHelpRequest)) return pfHelp;
  int flags = 0;
  for (const std::string& arg : args) {
    std::string lower = Lower(arg);
    if (StartsWith(lower, "/names=")) {
      params.UseNames = true;
      params.NameFiles.push_back(arg.substr(7));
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
    } else {
      params.PakMasks.push_back(arg);
    }
  }
  if (params.ShowInfo) flags |= pfInfo;
  if (params.SkipUnknown && !params.UseNames) flags |= pfUsage;
  if (params.UseNames && params.PakMasks.empty()) flags |= pfUsage;
  if (!params.PakMasks.empty() && !(flags & pfUsage)) flags |= pfRun;
  return flags;
}

bool IsInfoAlone(const std::vector<std::string>& args) {
  return !args.empty() && std::all_of(args.begin(), args.end(), [](const std::string& arg) {
    return Lower(arg) == "/info";
  });
}
