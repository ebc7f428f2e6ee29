// The command line: which flags and which record fields each argument list gives.
#include <gtest/gtest.h>

#include <ostream>

#include "params.h"

// How a failing row shows the record.
static void PrintTo(const TParamRec& p, std::ostream* os) {
  *os << "mask=" << p.PakMask << " names=" << p.NameFile << " gen=" << p.GenNameFile
      << " use=" << p.UseNames << " genNames=" << p.GenNames << " skip=" << p.SkipUnknown
      << " info=" << p.ShowInfo << " list=" << p.ListOnly;
}

namespace {

struct TParamsCase {
  std::vector<std::string> Args;
  int Flags;
  TParamRec Params;
};

}  // namespace

TEST(ParseParams, GivesFlagsAndFieldsForEachCommandLine) {
  const TParamsCase cases[] = {
      {{}, pfUsage, {}},
      {{"DATA\\*.PAK"}, pfRun, {.PakMask = "DATA\\*.PAK"}},
      {{"/info"}, pfInfo, {.ShowInfo = true}},
      {{"/info", "/skipunknown", "a.pak"},
       pfInfo | pfUsage,
       {.PakMask = "a.pak", .SkipUnknown = true, .ShowInfo = true}},
      {{"a.pak", "/skipunknown"}, pfUsage, {.PakMask = "a.pak", .SkipUnknown = true}},
      {{"/names=n.txt"}, pfUsage, {.NameFile = "n.txt", .UseNames = true}},
      {{"/generatenames=g.txt"}, 0, {.GenNameFile = "g.txt", .GenNames = true}},
      {{"a", "b"}, pfUsage, {.PakMask = "a"}},
      {{"a", "/names=x", "/names=y"}, pfUsage, {.PakMask = "a", .NameFile = "y", .UseNames = true}},
      {{"a", "/generatenames=x", "/generatenames=y"},
       pfUsage,
       {.PakMask = "a", .GenNameFile = "y", .GenNames = true}},
      // The first value is empty.
      {{"a", "/names=", "/names=y"}, pfRun, {.PakMask = "a", .NameFile = "y", .UseNames = true}},
      {{"a", "/names="}, pfRun, {.PakMask = "a", .UseNames = true}},
      {{"/names=n", "a", "/skipunknown"},
       pfRun,
       {.PakMask = "a", .NameFile = "n", .UseNames = true, .SkipUnknown = true}},
      {{"D\\*.PAK", "/NAMES=List.txt", "/SkipUnknown", "/GenerateNames=Out.TXT", "/INFO"},
       pfInfo | pfRun,
       {.PakMask = "D\\*.PAK",
        .NameFile = "List.txt",
        .GenNameFile = "Out.TXT",
        .UseNames = true,
        .GenNames = true,
        .SkipUnknown = true,
        .ShowInfo = true}},
      {{"/names=a=b.txt", "x"}, pfRun, {.PakMask = "x", .NameFile = "a=b.txt", .UseNames = true}},
      {{"/foo"}, pfRun, {.PakMask = "/foo"}},
      {{"a.pak", "/foo"}, pfUsage, {.PakMask = "a.pak"}},
      {{"/names", "/skipunknown2", "/info2"}, pfUsage, {.PakMask = "/names"}},
      {{"/LIST", "a.pak"}, pfRun, {.PakMask = "a.pak", .ListOnly = true}},
      {{"/list"}, 0, {.ListOnly = true}},
      {{"a.pak", "/list2"}, pfUsage, {.PakMask = "a.pak"}},  // "/list2" is a second mask
      {{"/list", "/names=n", "/skipunknown", "/generatenames=g", "/info", "a"},
       pfInfo | pfRun,
       {.PakMask = "a",
        .NameFile = "n",
        .GenNameFile = "g",
        .UseNames = true,
        .GenNames = true,
        .SkipUnknown = true,
        .ShowInfo = true,
        .ListOnly = true}},
  };
  for (const TParamsCase& c : cases) {
    TParamRec params;
    params.PakMask = "left over";
    int flags = ParseParams(c.Args, params);
    std::string args = testing::PrintToString(c.Args);
    EXPECT_EQ(flags, c.Flags) << args;
    // Without arguments nothing is parsed, and the record is left as it was.
    if (!c.Args.empty()) {
      EXPECT_EQ(params, c.Params) << args;
    }
  }
}
