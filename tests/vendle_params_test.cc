// The command line: which flags and which record fields each argument list gives.
#include <gtest/gtest.h>

#include <ostream>

#include "params.h"

// How a failing row shows the record. Outside the anonymous namespace: GoogleTest finds it by
// argument-dependent lookup, in the namespace of TParamRec.
void PrintTo(const TParamRec& p, std::ostream* os) {
  *os << "masks=" << testing::PrintToString(p.PakMasks)
      << " names=" << testing::PrintToString(p.NameFiles) << " gen=" << p.GenNameFile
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
      {{"DATA\\*.PAK"}, pfRun, {.PakMasks = {"DATA\\*.PAK"}}},
      {{"/info"}, pfInfo, {.ShowInfo = true}},
      {{"/info", "/skipunknown", "a.pak"},
       pfInfo | pfUsage,
       {.PakMasks = {"a.pak"}, .SkipUnknown = true, .ShowInfo = true}},
      {{"a.pak", "/skipunknown"}, pfUsage, {.PakMasks = {"a.pak"}, .SkipUnknown = true}},
      {{"/names=n.txt"}, pfUsage, {.NameFiles = {"n.txt"}, .UseNames = true}},
      {{"/generatenames=g.txt"}, 0, {.GenNameFile = "g.txt", .GenNames = true}},
      // Every argument that is no option is a mask, in the order given, repeats kept.
      {{"a", "b", "a"}, pfRun, {.PakMasks = {"a", "b", "a"}}},
      {{"a.pak", "/foo"}, pfRun, {.PakMasks = {"a.pak", "/foo"}}},
      {{"a.pak", "/list2"}, pfRun, {.PakMasks = {"a.pak", "/list2"}}},
      // Every "/names=" is a name file, in the order given; an empty value is one too.
      {{"a", "/names=x", "/NAMES=y", "b"},
       pfRun,
       {.PakMasks = {"a", "b"}, .NameFiles = {"x", "y"}, .UseNames = true}},
      {{"a", "/names=", "/names=y"}, pfRun, {.PakMasks = {"a"}, .NameFiles = {"", "y"}, .UseNames = true}},
      {{"a", "/names="}, pfRun, {.PakMasks = {"a"}, .NameFiles = {""}, .UseNames = true}},
      {{"a", "/generatenames=x", "/generatenames=y"},
       pfUsage,
       {.PakMasks = {"a"}, .GenNameFile = "y", .GenNames = true}},
      {{"/names=n", "a", "/skipunknown"},
       pfRun,
       {.PakMasks = {"a"}, .NameFiles = {"n"}, .UseNames = true, .SkipUnknown = true}},
      {{"D\\*.PAK", "/NAMES=List.txt", "/SkipUnknown", "/GenerateNames=Out.TXT", "/INFO"},
       pfInfo | pfRun,
       {.PakMasks = {"D\\*.PAK"},
        .NameFiles = {"List.txt"},
        .GenNameFile = "Out.TXT",
        .UseNames = true,
        .GenNames = true,
        .SkipUnknown = true,
        .ShowInfo = true}},
      {{"/names=a=b.txt", "x"}, pfRun, {.PakMasks = {"x"}, .NameFiles = {"a=b.txt"}, .UseNames = true}},
      {{"/foo"}, pfRun, {.PakMasks = {"/foo"}}},
      {{"/names", "/skipunknown2", "/info2"}, pfRun, {.PakMasks = {"/names", "/skipunknown2", "/info2"}}},
      {{"/LIST", "a.pak"}, pfRun, {.PakMasks = {"a.pak"}, .ListOnly = true}},
      {{"/list"}, 0, {.ListOnly = true}},
      {{"/list", "/names=n", "/skipunknown", "/generatenames=g", "/info", "a"},
       pfInfo | pfRun,
       {.PakMasks = {"a"},
        .NameFiles = {"n"},
        .GenNameFile = "g",
        .UseNames = true,
        .GenNames = true,
        .SkipUnknown = true,
        .ShowInfo = true,
        .ListOnly = true}},
      // A request for help anywhere, in any case, is all that counts.
      {{"--help"}, pfHelp, {}},
      {{"a.pak", "-H", "/names=n"}, pfHelp, {}},
      {{"/?", "/info"}, pfHelp, {}},
      {{"/skipunknown", "/HELP"}, pfHelp, {}},
      {{"-help", "--h", "/h", "?"}, pfRun, {.PakMasks = {"-help", "--h", "/h", "?"}}},
  };
  for (const TParamsCase& c : cases) {
    TParamRec params;
    params.PakMasks = {"left over"};
    int flags = ParseParams(c.Args, params);
    std::string args = testing::PrintToString(c.Args);
    EXPECT_EQ(flags, c.Flags) << args;
    // Without arguments nothing is parsed, and the record is left as it was.
    if (!c.Args.empty()) {
      EXPECT_EQ(params, c.Params) << args;
    }
  }
}

TEST(ParseParams, TellsTheBannerAloneFromOtherCommandLines) {
  EXPECT_TRUE(IsInfoAlone({"/info"}));
  EXPECT_TRUE(IsInfoAlone({"/INFO", "/Info"}));
  EXPECT_FALSE(IsInfoAlone({}));
  EXPECT_FALSE(IsInfoAlone({"/info", "/generatenames=g.txt"}));
  EXPECT_FALSE(IsInfoAlone({"/info", "a.pak"}));
}
