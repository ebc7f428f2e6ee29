// Vendle's command line end to end: usage line, banner, and the run's preparations.
#include <gtest/gtest.h>

#include <regex>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"

using TLines = std::vector<std::string>;

static const char kUsage[] =
    "Usage: Vendle <PAKFiles> [/names=<NameFile> [/skipunknown]] "
    "[/generatenames=<AdditionalNameFile>] [/info]";

struct VendleCommandLine : testing::Test {
  TTempDir Dir;
  TPakEntry Entry = PakEntry("a.txt", "content", false);

  void SetUp() override {
    ASSERT_TRUE(WriteFileBytes(Dir / "A.PAK", BuildPak({Entry})));
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt", "a.txt\n"));
  }
};

TEST_F(VendleCommandLine, RunsNothingForWrongArguments) {
  const struct {
    std::vector<std::string> Args;
    TLines Lines;
  } cases[] = {
      {{}, {kUsage}},
      {{"A.PAK", "/skipunknown"}, {kUsage}},
      {{"/names=names.txt"}, {kUsage}},
      {{"A.PAK", "B.PAK"}, {kUsage}},
      {{"A.PAK", "/foo"}, {kUsage}},
      {{"A.PAK", "/names=names.txt", "/names=names.txt"}, {kUsage}},
      {{"A.PAK", "/generatenames=g.txt", "/generatenames=h.txt"}, {kUsage}},
      {{"/generatenames=g.txt"}, {}},
  };
  for (const auto& c : cases) {
    std::string args = testing::PrintToString(c.Args);
    EXPECT_EQ(RunVendle(Dir.Path, c.Args), c.Lines) << args;
    EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "names.txt"})) << args;
  }
}

TEST_F(VendleCommandLine, PrintsTheBannerBeforeTheUsageLine) {
  const std::regex banner(R"(Vendle [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ \(.+\))");
  TLines alone = RunVendle(Dir.Path, {"/INFO"});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_TRUE(std::regex_match(alone[0], banner)) << alone[0];

  EXPECT_EQ(RunVendle(Dir.Path, {"/info", "/skipunknown"}), (TLines{alone[0], kUsage}));
  EXPECT_EQ(RunVendle(Dir.Path, {"/info", "A.PAK", "/names=names.txt"}),
            (TLines{alone[0], "A.PAK", "  " + HexOf(Entry.NameHash) + " a.txt"}));
}

TEST_F(VendleCommandLine, WalksAnUnrecognisedOptionAsTheMask) {
  EXPECT_EQ(RunVendle(Dir.Path, {"/foo"}), (TLines{"No matches for \"/foo\""}));
}

TEST_F(VendleCommandLine, StopsBeforeTheWalkWhenTheNameFileCannotBeRead) {
  EXPECT_EQ(RunVendle(Dir.Path, {"A.PAK", "/names=missing.txt", "/generatenames=g.txt"}),
            (TLines{"error: cannot read name file"}));
  EXPECT_EQ(RunVendle(Dir.Path, {"A.PAK", "/names="}), (TLines{"error: cannot read name file"}));
  EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "names.txt"}));
}

TEST_F(VendleCommandLine, StopsBeforeTheWalkWhenTheGeneratedNamesFileCannotBeCreated) {
  EXPECT_EQ(RunVendle(Dir.Path, {"A.PAK", "/names=names.txt", "/generatenames=no/g.txt"}),
            (TLines{"error writing to no/g.txt"}));
  EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "names.txt"}));
}

TEST_F(VendleCommandLine, CreatesTheGeneratedNamesFileAndLeavesItEmpty) {
  EXPECT_EQ(RunVendle(Dir.Path, {"*.XYZ", "/generatenames=g.txt"}),
            (TLines{"No matches for \"*.XYZ\""}));
  EXPECT_EQ(ReadFileBytes(Dir / "g.txt"), "");

  ASSERT_TRUE(WriteFileBytes(Dir / "g.txt", "left from before\n"));
  EXPECT_EQ(RunVendle(Dir.Path, {"A.PAK", "/names=names.txt", "/GENERATENAMES=g.txt"}),
            (TLines{"A.PAK", "  " + HexOf(Entry.NameHash) + " a.txt"}));
  EXPECT_EQ(ReadFileBytes(Dir / "g.txt"), "");
  EXPECT_EQ(ReadFileBytes(Dir / "a.txt"), "content");
}
