// The batch walk over the files of a mask: header lines, its two messages, what it opens
// and what it hands to the handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "byte_writer.h"
#include "temp_dir.h"
#include "walk_capture.h"

namespace fs = std::filesystem;

namespace {

TWalk Walk(const std::string& mask, TPassedName passedName = pnFoundName) {
  return CaptureWalk(mask, omRead, passedName);
}

using Lines = std::vector<std::string>;

TEST(MaskWalk, NoMatchPrintsTheMaskAsTyped) {
  TInTempDir here;
  fs::create_directories("DATA/SUB");
  EXPECT_EQ(Walk("*.PAK").Output, Lines{"No matches for \"*.PAK\""});
  // Directories never match, so a mask matching only directories finds nothing.
  EXPECT_EQ(Walk("DATA\\*").Output, Lines{"No matches for \"DATA\\*\""});
  EXPECT_EQ(Walk("MISSING/*.PAK").Output, Lines{"No matches for \"MISSING/*.PAK\""});
}

TEST(MaskWalk, WalksMatchesInUpperCasedNameOrder) {
  TInTempDir here;
  for (const char* name : {"b.pak", "A.PAK", "c.PAK", ".x.pak", "other.txt"})
    ASSERT_TRUE(WriteFileBytes(name, name));
  TWalk walk = Walk("*.pak");
  EXPECT_EQ(walk.Output, (Lines{".x.pak", "A.PAK", "b.pak", "c.PAK"}));
  EXPECT_EQ(walk.Handled,
            (Lines{".x.pak=.x.pak", "A.PAK=A.PAK", "b.pak=b.pak", "c.PAK=c.PAK"}));
}

// By code point of the upper-cased UTF-8 name, as NTFS orders names: É (U+00C9) and é
// together, before Ÿ (U+0178) and € (U+20AC); a byte that is not UTF-8 sorts as itself.
TEST(MaskWalk, WalksUtf8NamesInCodePointOrder) {
  TInTempDir here;
  for (const char* name : {"\xE2\x82\xAC.pak", "\xC3\xA9" "b.pak", "\xC3\x89" "a.pak",
                           "\xC3\xBF.pak", "z.pak", "\xFF.pak"})
    ASSERT_TRUE(WriteFileBytes(name, name));
  EXPECT_EQ(Walk("*.PAK").Output,
            (Lines{"z.pak", "\xC3\x89" "a.pak", "\xC3\xA9" "b.pak", "\xC3\xBF.pak",
                   "\xE2\x82\xAC.pak", "\xFF.pak"}));
}

// The directory of the mask is found in whatever case it has; the header lines show it as
// typed.
TEST(MaskWalk, FindsTheDirectoryOfAnotherCase) {
  TInTempDir here;
  fs::create_directories("Data/SUB");
  ASSERT_TRUE(WriteFileBytes("Data/SUB/X.PAK", "x"));
  TWalk walk = Walk("DATA/sub/*.pak");
  EXPECT_EQ(walk.Output, Lines{"DATA/sub/X.PAK"});
  EXPECT_EQ(walk.Handled, Lines{"X.PAK=x"});
}

TEST(MaskWalk, MaskWithoutWildcardWalksThatFile) {
  TInTempDir here;
  ASSERT_TRUE(WriteFileBytes("ONE.PAK", "1"));
  ASSERT_TRUE(WriteFileBytes("ONE.PAK2", "2"));
  TWalk walk = Walk("one.pak");
  EXPECT_EQ(walk.Output, Lines{"ONE.PAK"});
  EXPECT_EQ(walk.Handled, Lines{"ONE.PAK=1"});
}

TEST(MaskWalk, PrefixIsPrintedAsTypedAndOpenedThere) {
  TInTempDir here;
  fs::create_directories("data/sub");
  ASSERT_TRUE(WriteFileBytes("data/sub/X.PAK", "x"));
  ASSERT_TRUE(WriteFileBytes("X.PAK", "wrong"));
  // Both delimiters end the prefix; the handler gets the found name or the full path.
  TWalk slashes = Walk("data/sub/*.pak");
  EXPECT_EQ(slashes.Output, Lines{"data/sub/X.PAK"});
  EXPECT_EQ(slashes.Handled, Lines{"X.PAK=x"});
  TWalk backslashes = Walk("data\\sub\\*.pak", pnFullPath);
  EXPECT_EQ(backslashes.Output, Lines{"data\\sub\\X.PAK"});
  EXPECT_EQ(backslashes.Handled, Lines{"data\\sub\\X.PAK=x"});
  TWalk dotted = Walk("./data/../data/sub/X.PAK");
  EXPECT_EQ(dotted.Output, Lines{"./data/../data/sub/X.PAK"});
}

TEST(MaskWalk, SymlinksCountAsWhatTheyPointTo) {
  TInTempDir here;
  fs::create_directories("dir.pak");
  ASSERT_TRUE(WriteFileBytes("real.pak", "r"));
  fs::create_symlink("real.pak", "link.pak");
  fs::create_directory_symlink("dir.pak", "dirlink.pak");
  fs::create_symlink("missing", "dangling.pak");
  TWalk walk = Walk("*.pak");
  EXPECT_EQ(walk.Output, (Lines{"link.pak", "real.pak"}));
  EXPECT_EQ(walk.Handled, (Lines{"link.pak=r", "real.pak=r"}));
}

TEST(MaskWalk, UnopenableFileIsReportedAndTheWalkGoesOn) {
  TInTempDir here;
  ASSERT_TRUE(WriteFileBytes("A.PAK", "a"));
  ASSERT_TRUE(WriteFileBytes("B.PAK", "b"));
  fs::permissions("A.PAK", fs::perms::none);
  // Root opens any file; drop to an unprivileged user for the walk, then come back.
  bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  TWalk walk = Walk("*.PAK");
  if (asRoot) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(walk.Output, (Lines{"A.PAK", "  not accessible", "B.PAK"}));
  EXPECT_EQ(walk.Handled, Lines{"B.PAK=b"});
}

}  // namespace
