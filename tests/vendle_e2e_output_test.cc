// Where Vendle's output goes, and what happens when it cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;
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

TEST_F(VendleOutput, ReportsARegularFileWhereADirectoryMustGo) {
  ASSERT_TRUE(WriteFileBytes(Dir / "sound", "a file, not a directory"));
  Write({"sound\\fx\\door.wav", "after.txt"});
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    error opening output file", Listed(1)}));
  EXPECT_EQ(ReadFileBytes(Dir / "sound"), "a file, not a directory");
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
}

TEST_F(VendleOutput, ReportsAFullDisk) {
  // Under wine too: the link is a file whose writes fail as on a full disk.
  fs::create_symlink("/dev/full", Dir / "full.bin");
  Write({"full.bin", "after.txt"});
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    write error", Listed(1)}));
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
}

TEST_F(VendleOutput, ReportsAWritePastTheFileSizeLimit) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -f";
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

TEST_F(VendleOutput, NeverTruncatesTheArchiveItReads) {
  Write({"OUT.PAK", "after.txt"});
  std::string before = ReadFileBytes(Dir / "OUT.PAK");
  EXPECT_EQ(Run(), (TLines{"OUT.PAK", Listed(0), "    error opening output file", Listed(1)}));
  EXPECT_EQ(ReadFileBytes(Dir / "OUT.PAK"), before);
  EXPECT_EQ(ReadFileBytes(Dir / "after.txt"), "after.txt content");
}
