// The command line: which flags and which record fields each argument list gives.
#include <gtest/gtest.h>

#include "params.h"

namespace {

struct TParamsCase {
  std::vector<std::string> Args;
  int Flags;
  TParamRec Params;
};

TParamRec Record(std::string mask, std::string nameFile = "", std::string genNameFile = "",
                 bool useNames = false, bool genNames = false, bool skipUnknown = false,
                 bool showInfo = false) {
  return {mask, nameFile, genNameFile, useNames, genNames, skipUnknown, showInfo};
}

std::string Describe(const TParamRec& p) {
  return "mask=" + p.PakMask + " names=" + p.NameFile + " gen=" + p.GenNameFile +
         " use=" + std::to_string(p.UseNames) + " genNames=" + std::to_string(p.GenNames) +
         " skip=" + std::to_string(p.SkipUnknown) + " info=" + std::to_string(p.ShowInfo);
}

}  // namespace

TEST(ParseParams, GivesFlagsAndFieldsForEachCommandLine) {
  const bool T = true, F = false;
  const TParamsCase cases[] = {
      {{}, pfUsage, Record("")},
      {{"DATA\\*.PAK"}, pfRun, Record("DATA\\*.PAK")},
      {{"/info"}, pfInfo, Record("", "", "", F, F, F, T)},
      {{"/info", "/skipunknown", "a.pak"}, pfInfo | pfUsage, Record("a.pak", "", "", F, F, T, T)},
      {{"a.pak", "/skipunknown"}, pfUsage, Record("a.pak", "", "", F, F, T)},
      {{"/names=n.txt"}, pfUsage, Record("", "n.txt", "", T)},
      {{"/generatenames=g.txt"}, 0, Record("", "", "g.txt", F, T)},
      {{"a", "b"}, pfUsage, Record("a")},
      {{"a", "/names=x", "/names=y"}, pfUsage, Record("a", "y", "", T)},
      {{"a", "/generatenames=x", "/generatenames=y"}, pfUsage, Record("a", "", "y", F, T)},
      {{"a", "/names=", "/names=y"}, pfRun, Record("a", "y", "", T)},  // first value empty
      {{"a", "/names="}, pfRun, Record("a", "", "", T)},
      {{"/names=n", "a", "/skipunknown"}, pfRun, Record("a", "n", "", T, F, T)},
      {{"D\\*.PAK", "/NAMES=List.txt", "/SkipUnknown", "/GenerateNames=Out.TXT", "/INFO"},
       pfInfo | pfRun, Record("D\\*.PAK", "List.txt", "Out.TXT", T, T, T, T)},
      {{"/names=a=b.txt", "x"}, pfRun, Record("x", "a=b.txt", "", T)},
      {{"/foo"}, pfRun, Record("/foo")},
      {{"a.pak", "/foo"}, pfUsage, Record("a.pak")},
      {{"/names", "/skipunknown2", "/info2"}, pfUsage, Record("/names")},
  };
  for (const TParamsCase& c : cases) {
    TParamRec params;
    params.PakMask = "left over";
    int flags = ParseParams(c.Args, params);
    std::string args = testing::PrintToString(c.Args);
    EXPECT_EQ(flags, c.Flags) << args;
    if (!c.Args.empty()) {
      EXPECT_EQ(Describe(params), Describe(c.Params)) << args;
    }
  }
}
