// Vendle.exe under wine against paths that the ANSI code page or Win32's own path parsing
// would turn into other files: typed paths without an ANSI form, found archives named like
// devices or with a trailing dot or space, a short name of a matched archive, and an archive
// whose name has no ANSI form. Each case has its decoy, which must stay untouched.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

std::string Listed(const std::string& name) {
  return "  " + HexOf(PakNameHash(name)) + " " + name;
}

std::string Generated(const std::string& archive, const std::string& entry) {
  return archive + "_" + HexOf(PakNameHash(entry)) + ".dat";
}

// The listing line of the unnamed `entry` of an archive printed as `archive`.
std::string ListedGenerated(const std::string& archive, const std::string& entry) {
  return "  " + HexOf(PakNameHash(entry)) + " " + Generated(archive, entry);
}

const std::string kOmega = "\xCE\xA9mega";       // Ωmega, best fit "Omega"
const std::string kNotes = "notes-\xC5\x82.txt";  // notes-ł.txt, best fit "notes-l.txt"

// The typed mask and generated-names file reach the files they name, not the ones their
// best-fit ANSI forms name; the header line prints the ANSI form, "?" for Ω.
TEST(VendleWindowsPaths, TypedPathsNameTheFilesAsTyped) {
  TTempDir dir;
  fs::create_directory(dir / kOmega);
  fs::create_directory(dir / "Omega");
  ASSERT_TRUE(WriteFileBytes(dir / (kOmega + "/REAL.PAK"),
                             BuildPak({PakEntry("real.txt", "real", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "Omega/OTHER.PAK",
                             BuildPak({PakEntry("other.txt", "other", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "notes-l.txt", "the victim"));
  EXPECT_EQ(RunVendle(dir.Path, {kOmega + "\\*.PAK", "/generatenames=" + kNotes}),
            (TLines{"?mega\\REAL.PAK", ListedGenerated("REAL.PAK", "real.txt")}));
  EXPECT_EQ(ReadFileBytes(dir / Generated("REAL.PAK", "real.txt")), "real");
  EXPECT_TRUE(fs::is_regular_file(dir / kNotes));
  EXPECT_EQ(ReadFileBytes(dir / "notes-l.txt"), "the victim");
  EXPECT_FALSE(fs::exists(dir / Generated("OTHER.PAK", "other.txt")));
}

// A found archive is opened by the exact name the search gave: "com1.pak" is no serial
// port, "nul.pak" no null device, "x.pak." not the decoy "x.pak" beside it, "y.pak " a
// file like any other. The devices are files of the test, COM1 holding an archive of its
// own that must never be read.
TEST(VendleWindowsPaths, FoundArchivesAreOpenedByTheirExactNames) {
  TWinePrefix wine;
  TTempDir dir;
  const struct {
    const char* Archive;
    const char* Entry;
  } archives[] = {{"com1.pak", "com.txt"}, {"nul.pak", "null.txt"}, {"x.pak.", "dot.txt"},
                  {"x.pak", "decoy.txt"},  {"y.pak ", "space.txt"}};
  std::string names;
  TLines expected;
  for (const auto& a : archives) {
    ASSERT_TRUE(WriteFileBytes(dir / a.Archive, BuildPak({PakEntry(a.Entry, a.Archive, false)})));
    names += std::string(a.Entry) + "\n";
    expected.push_back(a.Archive);
    expected.push_back(Listed(a.Entry));
  }
  ASSERT_TRUE(WriteFileBytes(wine.Dir / "devices/com1",
                             BuildPak({PakEntry("device.txt", "device", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", names + "device.txt\n"));
  TLines lines = RunVendle(dir.Path, {"*.pak*", "/names=names.txt"},
                           wine.ShellPrefix() + " timeout 60");
  std::sort(lines.begin(), lines.end());  // the search's order is the file system's
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  for (const auto& a : archives) EXPECT_EQ(ReadFileBytes(dir / a.Entry), a.Archive) << a.Entry;
  EXPECT_FALSE(fs::exists(dir / "device.txt"));
}

// An entry named by the short name of a matched archive whose long name ends in a dot
// reaches that archive, which the run protects by the identity taken through its exact
// name: the entry is refused and the archive is read unchanged.
TEST(VendleWindowsPaths, ShortNameOfAMatchedArchiveIsProtected) {
  TTempDir dir;
  const std::string shortName = "B~~~~GMM.PAK";  // wine's short name of "b.pak."
  const std::string second = BuildPak({PakEntry("b.txt", "from b", false)});
  ASSERT_TRUE(WriteFileBytes(dir / "a.pak", BuildPak({PakEntry(shortName, "overwrite", false),
                                                      PakEntry("a.txt", "from a", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "b.pak.", second));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", shortName + "\na.txt\nb.txt\n"));
  // The search finds "b.pak." under its short name, so this is the name an entry may take.
  ASSERT_EQ(RunVendle(dir.Path, {shortName, "/list"}).at(0), "b.pak.");
  TLines lines = RunVendle(dir.Path, {"*.pak*", "/names=names.txt"});
  TLines expected = {"a.pak",          Listed(shortName), "    error opening output file",
                     Listed("a.txt"), "b.pak.",          Listed("b.txt")};
  // The search's order is the file system's: b.pak. may come first.
  if (!lines.empty() && lines[0] == "b.pak.") std::rotate(expected.begin(), expected.begin() + 4, expected.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ReadFileBytes(dir / "b.pak."), second);
  EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "from b");
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "from a");
}

// The generated names of an archive whose name has no ANSI form are made of its Unicode
// name, as on Linux; they are printed in the ANSI form.
TEST(VendleWindowsPaths, GeneratedNamesKeepTheArchivesUnicodeName) {
  TTempDir dir;
  const std::string archive = kOmega + ".pak";
  ASSERT_TRUE(WriteFileBytes(dir / archive, BuildPak({PakEntry("first.bin", "1", false),
                                                      PakEntry("second.bin", "2", true)})));
  EXPECT_EQ(RunVendle(dir.Path, {"*.pak"}),
            (TLines{"?mega.pak", ListedGenerated("?mega.pak", "first.bin"),
                    ListedGenerated("?mega.pak", "second.bin")}));
  EXPECT_EQ(TreeOf(dir), (TLines{archive, Generated(archive, "first.bin"),
                                 Generated(archive, "second.bin")}));
  EXPECT_EQ(ReadFileBytes(dir / Generated(archive, "second.bin")), "2");
}

}  // namespace
