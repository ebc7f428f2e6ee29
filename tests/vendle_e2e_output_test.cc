// Where Vendle's output goes, and what happens when it cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

struct VendleOutput : testing::Test {
  TTempDir Dir;
  std::string Work = Dir.Path;
  TLines Names;
  std::vector<TPakEntry> Entries;

  // OUT.PAK in `Work`: one entry per name, stored and compressed in turn, holding
  // "<name> content" unless `contents` says otherwise; and names.txt naming them all.
  void Write(const TLines& names, const TLines& contents = {}) {
    fs::create_directories(Work);
    std::string nameFile;
    for (size_t i = 0; i < names.size(); ++i) {
      std::string content = i < contents.size() ? contents[i] : names[i] + " content";
      Entries.push_back(PakEntry(names[i], content, i % 2 == 1));
      nameFile += names[i] + "\n";
    }
    Names = names;
    ASSERT_TRUE(WriteFileBytes(Work + "/OUT.PAK", BuildPak(Entries)));
    ASSERT_TRUE(WriteFileBytes(Work + "/names.txt", nameFile));
  }
  TLines Run(const std::string& shellPrefix = "") {
    return RunVendle(Work, {"OUT.PAK", "/names=names.txt"}, shellPrefix);
  }
  std::string Listed(size_t i) { return "  " + HexOf(Entries[i].NameHash) + " " + Names[i]; }
};

}  // namespace

TEST_F(VendleOutput, ReportsARegularFileWhereADirectoryMustGo) {
  ASSERT_TRUE(WriteFileBytes(Dir / "sound", "a file, not a directory"));
  Write({"sound\\fx\\door.wav", "after.txt"});
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    error opening output file", Listed(1)}));
  EXPECT_EQ(ReadFileBytes(Dir / "sound"), "a file, not a directory");
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
}

// Files that are no regular file are never written: the open neither waits for a FIFO's
// reader nor sends the entry to a device.
TEST_F(VendleOutput, RefusesOutputsThatAreNoRegularFile) {
  fs::create_symlink("/dev/full", Dir / "full.bin");
  fs::create_symlink("/dev/null", Dir / "null.bin");
  TLines names = {"full.bin", "null.bin", "after.txt"};
  if (!kUnderWindows) {
    ASSERT_EQ(mkfifo((Dir / "fifo.bin").c_str(), 0666), 0);
    names.insert(names.begin(), "fifo.bin");
  }
  Write(names);
  TLines expected = {"OUT.PAK"};
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    expected.push_back(Listed(i));
    expected.push_back("    error opening output file");
  }
  expected.push_back(Listed(names.size() - 1));
  EXPECT_EQ(Run("timeout 20"), expected);
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
}

TEST_F(VendleOutput, ReportsAWritePastTheFileSizeLimit) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -f";
  if (kUnderMemcheck) GTEST_SKIP() << "the file-size limit would cut memcheck's log";
  // The limit is one block of 512 bytes (sh counts ulimit -f in those): the 8 KiB entry
  // cannot be written, the small one after it can.
  Write({"big.bin", "small.txt"}, {std::string(8192, 'b')});
  EXPECT_EQ(Run("ulimit -f 1;"), (TLines{"OUT.PAK", Listed(0), "    write error", Listed(1)}));
  EXPECT_EQ(ReadFileBytes(Dir / "small.txt"), "small.txt content");
}

TEST_F(VendleOutput, KeepsEveryOutputBelowTheCurrentDirectory) {
  Work = Dir / "work/run";
  Write({"..\\..\\escape.txt", "a/../../b.txt", "\\rooted\\x.txt", "C:\\drive.txt", "..",
         "kept.txt"});
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    unsafe output name", Listed(1),
                           "    unsafe output name", Listed(2), Listed(3), Listed(4),
                           "    unsafe output name", Listed(5)}));
  EXPECT_EQ(TreeOf(Dir), (TLines{"work/", "work/run/", "work/run/OUT.PAK", "work/run/drive.txt",
                                 "work/run/kept.txt", "work/run/names.txt", "work/run/rooted/",
                                 "work/run/rooted/x.txt"}));
  EXPECT_EQ(ReadFileBytes(Dir / "work/run/rooted/x.txt"), "\\rooted\\x.txt content");
}

// One tree on every system: trailing dots and spaces go from each component of a name, as
// Windows drops them, so "readme.txt." and "readme.txt" are one file and the later entry
// wins; a component that is then empty, or that no Windows name can hold, is refused.
TEST_F(VendleOutput, SpellingsWithDotOrEmptyComponentsReachTheEarlierSpelling) {
  Write({"A", "./a", "d/B", "d//b", "Sound/b.wav", "./sound/c.wav", "./Sound//./d.wav"});
  Run();
  EXPECT_EQ(TreeOf(Dir), (TLines{"A", "OUT.PAK", "Sound/", "Sound/b.wav", "Sound/c.wav",
                                 "Sound/d.wav", "d/", "d/B", "names.txt"}));
  EXPECT_EQ(ReadFileBytes(Dir / "A"), "./a content");
  EXPECT_EQ(ReadFileBytes(Dir / "d/B"), "d//b content");
}

// A link as the last component is never followed, whether it leads out of the folder,
// to a file inside it or nowhere; a folder the user linked elsewhere still takes outputs.
TEST_F(VendleOutput, RefusesALinkAsTheOutputAndLeavesIt) {
  if (kUnderWindows) GTEST_SKIP() << "POSIX links, which wine need not show the Windows build as links";
  fs::create_directories(Dir / "out");
  fs::create_directories(Dir / "outside");
  fs::create_directories(Dir / "elsewhere");
  ASSERT_TRUE(WriteFileBytes(Dir / "outside/kept", "kept"));
  fs::create_symlink("../outside/f", Dir / "out/dangling.txt");
  fs::create_symlink("../outside/kept", Dir / "out/kept.txt");
  fs::create_directory_symlink("../elsewhere", Dir / "out/linked");
  Write({"out/dangling.txt", "out/kept.txt", "out/linked/in.txt", "out/after.txt"});
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    error opening output file", Listed(1),
                           "    error opening output file", Listed(2), Listed(3)}));
  EXPECT_FALSE(fs::exists(Dir / "outside/f"));
  EXPECT_EQ(ReadFileBytes(Dir / "outside/kept"), "kept");
  EXPECT_TRUE(fs::is_symlink(Dir / "out/dangling.txt") && fs::is_symlink(Dir / "out/kept.txt"));
  EXPECT_EQ(ReadFileBytes(Dir / "elsewhere/in.txt"), "out/linked/in.txt content");
  EXPECT_EQ(ReadFileBytes(Dir / "out/after.txt"), "out/after.txt content");
}

TEST_F(VendleOutput, NamesWindowsCannotHoldAsWrittenAreTrimmedOrRefused) {
  Write({"readme.txt.", "notes ", "Dir. /f.txt ", "x/ /y", "a?b.txt", "c<d>.txt", "e|f.txt",
         "g\"h.txt", "k*.txt", "tab\tname.txt", "more/...", "readme.txt"});
  TLines expected = {"OUT.PAK", Listed(0), Listed(1), Listed(2)};
  for (size_t i = 3; i <= 10; ++i) {
    expected.push_back(Listed(i));
    expected.push_back("    unsafe output name");
  }
  expected.push_back(Listed(11));
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(TreeOf(Dir),
            (TLines{"Dir/", "Dir/f.txt", "OUT.PAK", "names.txt", "notes", "readme.txt"}));
  EXPECT_EQ(ReadFileBytes(Dir / "readme.txt"), "readme.txt content");
  EXPECT_EQ(ReadFileBytes(Dir / "Dir/f.txt"), "Dir. /f.txt  content");
}

// Every file the run reads is protected from every output, by the identity the file
// system gives it: the archive being read, an archive the walk has yet to reach, the name
// file (also under another name) and the generated-names file.
TEST_F(VendleOutput, NeverOverwritesAFileTheRunReads) {
  TLines protectedNames = {"OUT.PAK", "Z.PAK", "names.txt", "./names.txt", "hard.txt", "gen.txt"};
  // Windows drops trailing dots and spaces from a name.
  if (kUnderWindows)
    protectedNames.insert(protectedNames.end(), {"OUT.PAK.", "names.txt ", "gen.txt. ."});
  protectedNames.push_back("after.txt");
  Write(protectedNames);
  fs::create_hard_link(Dir / "names.txt", Dir / "hard.txt");
  TPakEntry later = PakEntry("z.txt", "from Z.PAK", false);
  ASSERT_TRUE(WriteFileBytes(Dir / "Z.PAK", BuildPak({later})));
  std::string archive = ReadFileBytes(Dir / "OUT.PAK"), names = ReadFileBytes(Dir / "names.txt"),
              laterArchive = ReadFileBytes(Dir / "Z.PAK");
  TLines expected = {"OUT.PAK"};
  for (size_t i = 0; i + 1 < Names.size(); ++i) {
    expected.push_back(Listed(i));
    expected.push_back("    error opening output file");
  }
  std::string generated = "Z.PAK_" + HexOf(later.NameHash) + ".dat";
  expected.push_back(Listed(Names.size() - 1));
  expected.push_back("Z.PAK");
  expected.push_back("  " + HexOf(later.NameHash) + " " + generated);
  EXPECT_EQ(RunVendle(Work, {"*.PAK", "/names=names.txt", "/generatenames=gen.txt"}), expected);
  EXPECT_EQ(ReadFileBytes(Dir / "OUT.PAK"), archive);
  EXPECT_EQ(ReadFileBytes(Dir / "names.txt"), names);
  EXPECT_EQ(ReadFileBytes(Dir / "Z.PAK"), laterArchive);
  // What the generator found (z.txt, an extension variant of the known Z.PAK), and no
  // entry's bytes.
  EXPECT_EQ(ReadFileBytes(Dir / "gen.txt"), "Z.txt\n");
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
  EXPECT_EQ(ReadFileBytes(Dir / generated), "from Z.PAK");
}

// A generated-names file that the run reads, or that is no regular file, stops the run as
// one that cannot be created: before anything is truncated or extracted.
TEST_F(VendleOutput, StopsWhenTheGeneratedNamesFileIsAnInputOrNoRegularFile) {
  Write({"after.txt"});
  fs::create_hard_link(Dir / "names.txt", Dir / "hard.txt");
  ASSERT_TRUE(WriteFileBytes(Dir / "Z.PAK", BuildPak({PakEntry("z.txt", "z", false)})));
  std::vector<TLines> cases = {
      {"OUT.PAK", "/names=names.txt", "/generatenames=names.txt"},
      {"OUT.PAK", "/names=names.txt", "/generatenames=hard.txt"},
      {"OUT.PAK", "/generatenames=OUT.PAK"},
      {"*.PAK", "/generatenames=Z.PAK"},
      {"OUT.PAK", "/generatenames=null.txt"},
  };
  // Windows finds a file under any case of its name.
  if (kUnderWindows) cases.push_back({"OUT.PAK", "/names=names.txt", "/generatenames=NAMES.TXT"});
  fs::create_symlink("/dev/null", Dir / "null.txt");
  if (!kUnderWindows) {
    ASSERT_EQ(mkfifo((Dir / "gen.fifo").c_str(), 0666), 0);
    cases.push_back({"OUT.PAK", "/generatenames=gen.fifo"});
  }
  TLines before = TreeOf(Dir);
  std::string names = ReadFileBytes(Dir / "names.txt"), archive = ReadFileBytes(Dir / "OUT.PAK"),
              later = ReadFileBytes(Dir / "Z.PAK");
  for (const TLines& args : cases) {
    std::string genNames = args.back().substr(std::string("/generatenames=").size());
    EXPECT_EQ(RunVendle(Work, args, "timeout 20"), TLines{"error writing to " + genNames})
        << genNames;
    EXPECT_EQ(TreeOf(Dir), before) << genNames;
  }
  EXPECT_EQ(ReadFileBytes(Dir / "names.txt"), names);
  EXPECT_EQ(ReadFileBytes(Dir / "OUT.PAK"), archive);
  EXPECT_EQ(ReadFileBytes(Dir / "Z.PAK"), later);
}
