// Vendle's command line end to end: usage line, help, banner, exit status, several masks
// and the run's preparations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "byte_writer.h"
#include "pak_writer.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

const char kUsage[] =
    "Usage: Vendle <PAKFiles>... [/names=<NameFile>]... [/skipunknown] "
    "[/generatenames=<AdditionalNameFile>] [/list] [/info]";
const char kHelp[] = "See \"man Vendle\" or README.md for the options.";

struct VendleCommandLine : testing::Test {
  TTempDir Dir;
  TPakEntry Entry = PakEntry("a.txt", "content", false);

  void SetUp() override {
    ASSERT_TRUE(WriteFileBytes(Dir / "A.PAK", BuildPak({Entry})));
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt", "a.txt\n"));
  }
};

}  // namespace

TEST_F(VendleCommandLine, RunsNothingForWrongArguments) {
  const struct {
    std::vector<std::string> Args;
    TLines Lines;
  } cases[] = {
      {{}, {kUsage}},
      {{"A.PAK", "/skipunknown"}, {kUsage}},
      {{"/names=names.txt"}, {kUsage}},
      {{"A.PAK", "/generatenames=g.txt", "/generatenames=h.txt"}, {kUsage}},
      {{"/generatenames=g.txt"}, {}},
  };
  for (const auto& c : cases) {
    std::string args = testing::PrintToString(c.Args);
    TRunResult run = RunTool(VENDLE_UNDER_TEST, c.Args, Dir.Path);
    EXPECT_EQ(Lines(run.Output), c.Lines) << args;
    EXPECT_EQ(run.ExitStatus, 2) << args;
    EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "names.txt"})) << args;
  }
}

// Each spelling of a request for help, as the whole argument, wherever it stands.
TEST_F(VendleCommandLine, PrintsTheUsageLineAndWhereTheOptionsAreForHelp) {
  const std::vector<std::string> cases[] = {
      {"--help"}, {"-h"}, {"/?"}, {"/help"}, {"--HELP"}, {"-H"}, {"/Help"},
      {"A.PAK", "/names=names.txt", "/?"}, {"/info", "--help"}, {"/skipunknown", "-h"},
  };
  for (const auto& args : cases) {
    TRunResult run = RunTool(VENDLE_UNDER_TEST, args, Dir.Path);
    EXPECT_EQ(Lines(run.Output), (TLines{kUsage, kHelp})) << testing::PrintToString(args);
    EXPECT_EQ(run.ExitStatus, 0) << testing::PrintToString(args);
    EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "names.txt"}));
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

// 0 when everything was handled, 1 when anything failed, 2 when the run could not start;
// the same on one thread and on eight, where the failing entry is handled by a worker.
TEST_F(VendleCommandLine, EndsWithTheStatusOfWhatHappened) {
  std::vector<TPakEntry> many;
  for (int i = 0; i < 40; ++i)
    many.push_back(PakEntry("m" + std::to_string(i) + ".txt", std::string(100, 'm'), i % 2 == 1));
  many[25].Stored = "not a zlib stream";
  ASSERT_TRUE(WriteFileBytes(Dir / "MANY.PAK", BuildPak(many)));
  ASSERT_TRUE(WriteFileBytes(Dir / "SHORT.PAK", "1234"));
  ASSERT_TRUE(WriteFileBytes(Dir / "EMPTY.PAK", std::string(8, '\0')));
  ASSERT_TRUE(WriteFileBytes(Dir / "taken.txt.names", "taken\n"));
  fs::create_directories(Dir / "taken/inside");
  ASSERT_TRUE(WriteFileBytes(Dir / "TAKEN.PAK", BuildPak({PakEntry("taken", "x", false)})));
  const struct {
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {{"A.PAK", "/names=names.txt"}, 0},
      {{"A.PAK", "/list"}, 0},
      {{"/info"}, 0},
      {{"/INFO", "/info"}, 0},
      {{"NOPE*.PAK"}, 1},
      {{"A.PAK", "NOPE*.PAK"}, 1},
      {{"MANY.PAK"}, 1},             // one entry of forty does not inflate
      {{"MANY.PAK", "/list"}, 1},
      {{"SHORT.PAK"}, 1},            // no header
      {{"EMPTY.PAK"}, 1},            // no entries
      {{"TAKEN.PAK", "/names=taken.txt.names"}, 1},  // a directory where the file goes
      {{}, 2},
      {{"A.PAK", "/skipunknown"}, 2},
      {{"/info", "/skipunknown"}, 2},
      {{"A.PAK", "/names=missing.txt"}, 2},
      {{"A.PAK", "/names=names.txt", "/names=missing.txt"}, 2},
      {{"A.PAK", "/generatenames=no/g.txt"}, 2},
      {{"A.PAK", "/generatenames=A.PAK"}, 2},
      {{"/generatenames=g.txt"}, 2},
  };
  for (const auto& c : cases) {
    std::string args = testing::PrintToString(c.Args);
    TRunResult sequential = RunTool(VENDLE_UNDER_TEST, c.Args, Dir.Path, "VENDLE_THREADS=1");
    EXPECT_EQ(sequential.ExitStatus, c.Status) << args << "\n" << sequential.Output;
    TRunResult threaded = RunTool(VENDLE_UNDER_TEST, c.Args, Dir.Path, "VENDLE_THREADS=8");
    EXPECT_EQ(threaded.ExitStatus, c.Status) << args << "\n" << threaded.Output;
    EXPECT_EQ(threaded.Output, sequential.Output) << args;
  }
}

// A file that can be found but not opened fails the run. File modes do not stop root, and
// wine does not show them to the Windows build.
TEST_F(VendleCommandLine, FailsForAnArchiveThatCannotBeOpened) {
  if (kUnderWindows) GTEST_SKIP() << "POSIX file modes";
  if (geteuid() == 0) GTEST_SKIP() << "root opens a file of mode 000";
  fs::permissions(Dir / "A.PAK", fs::perms::none);
  TRunResult run = RunTool(VENDLE_UNDER_TEST, {"A.PAK"}, Dir.Path);
  fs::permissions(Dir / "A.PAK", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Lines(run.Output), (TLines{"A.PAK", "  not accessible"}));
  EXPECT_EQ(run.ExitStatus, 1);
}

// Every argument that is no option is a mask, walked in the order given as a run of its
// own walks it, so a list the shell expanded works; a file matched twice is handled twice.
// No entry may overwrite a file that any of the masks matched.
TEST_F(VendleCommandLine, WalksEveryMaskInTheOrderGiven) {
  fs::create_directories(Dir / "DATA");
  TPakEntry b = PakEntry("b.txt", "from B", true);
  TPakEntry overB = PakEntry("DATA/B.PAK", "would replace B", false);
  ASSERT_TRUE(WriteFileBytes(Dir / "DATA/A.PAK", BuildPak({overB})));
  ASSERT_TRUE(WriteFileBytes(Dir / "DATA/B.PAK", BuildPak({b})));
  ASSERT_TRUE(WriteFileBytes(Dir / "all.txt", "a.txt\nb.txt\nDATA/B.PAK\n"));
  TRunResult run = RunTool(VENDLE_UNDER_TEST,
                           {"A.PAK", "DATA/A.PAK", "NOPE*.PAK", "DATA/B.PAK", "data/*.pak",
                            "/names=all.txt"},
                           Dir.Path);
  const std::string entry = "  " + HexOf(Entry.NameHash) + " a.txt";
  const std::string entryB = "  " + HexOf(b.NameHash) + " b.txt";
  const std::string entryOverB = "  " + HexOf(overB.NameHash) + " DATA/B.PAK";
  EXPECT_EQ(Lines(run.Output),
            (TLines{"A.PAK", entry,
                    "DATA/A.PAK", entryOverB, "    error opening output file",
                    "No matches for \"NOPE*.PAK\"",
                    "DATA/B.PAK", entryB,
                    "data/A.PAK", entryOverB, "    error opening output file",
                    "data/B.PAK", entryB}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFileBytes(Dir / "DATA/B.PAK"), BuildPak({b}));
  EXPECT_EQ(ReadFileBytes(Dir / "a.txt"), "content");
  EXPECT_EQ(ReadFileBytes(Dir / "b.txt"), "from B");
}
