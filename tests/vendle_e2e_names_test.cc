// How names reach the file system and the console: directories and files of one name in
// several spellings make one tree, the first spelling winning, as on Windows; Windows-1252
// names appear in the system's form; name files are read in every encoding an editor
// saves.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "under_test.h"
#include "utf16_writer.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// A name as the tool prints it: UTF-8 on POSIX, its Windows-1252 bytes from the Windows
// build.
std::string Printed(const std::string& utf8, const std::string& ansi) {
  return kUnderWindows ? ansi : utf8;
}

std::string Listed(const std::string& hashedName, const std::string& printed) {
  return "  " + HexOf(PakNameHash(hashedName)) + " " + printed;
}

TEST(VendleNameSpellings, MakesOneTreeOfNamesInSeveralSpellings) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "Config.ini", "from an earlier version"));
  const TLines names = {"Data/a.txt",          "DATA/Sub/b.txt",      "data/sub/C.txt",
                        "LOCALIZATION/en.txt", "localization/fr.txt", "CONFIG.INI"};
  std::vector<TPakEntry> entries;
  std::string nameFile;
  for (const std::string& name : names) {
    entries.push_back(PakEntry(name, name, entries.size() % 2 == 1));
    nameFile += name + "\n";
  }
  // The names hash apart (of lines that hash alike only the later is in the table): the
  // spellings meet in the file system alone.
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak(entries)));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", nameFile));
  TLines expected = {"A.PAK"};
  for (const std::string& name : names) expected.push_back(Listed(name, name));
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}), expected);
  EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "Config.ini", "Data/", "Data/Sub/", "Data/Sub/C.txt",
                                 "Data/Sub/b.txt", "Data/a.txt", "LOCALIZATION/",
                                 "LOCALIZATION/en.txt", "LOCALIZATION/fr.txt", "names.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "Config.ini"), "CONFIG.INI");
}

TEST(VendleNameSpellings, ReplacesAFileOfAnEarlierArchiveInAnotherSpelling) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("Config.ini", "first", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "B.PAK", BuildPak({PakEntry("CONFIG.INI", "second", true)})));
  // Both lines hash alike; the later spelling is the one in the table.
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "Config.ini\nCONFIG.INI\n"));
  ASSERT_TRUE(WriteFileBytes(dir / "first.txt", "Config.ini\n"));
  RunVendle(dir.Path, {"A.PAK", "/names=first.txt"});
  EXPECT_EQ(RunVendle(dir.Path, {"B.PAK", "/names=names.txt"}),
            (TLines{"B.PAK", Listed("CONFIG.INI", "CONFIG.INI")}));
  EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "B.PAK", "Config.ini", "first.txt", "names.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "Config.ini"), "second");
}

// One name file in every encoding an editor saves gives the same names: the accented
// letters match the upper-cased Windows-1252 names the archive was hashed with.
TEST(VendleNameSpellings, ReadsNameFilesInEveryEncoding) {
  const std::string utf8 = "Caf\xC3\xA9/\xC5\x93uvre.txt\r\nna\xC3\xAFve\xE2\x82\xAC.txt\r\n";
  const struct {
    const char* Form;
    std::string Bytes;
  } files[] = {
      {"Windows-1252", "Caf\xE9/\x9Cuvre.txt\r\nna\xEFve\x80.txt\r\n"},
      {"UTF-8", utf8},
      {"UTF-8 with a byte-order mark", kUtf8Mark + utf8},
      {"UTF-16 LE", Utf16Of(utf8, boLittleEndian)},
      {"UTF-16 BE", Utf16Of(utf8, boBigEndian)},
  };
  for (const auto& file : files) {
    TTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("CAF\xC9/\x8CUVRE.TXT", "1", false),
                                                       PakEntry("NA\xCFVE\x80.TXT", "2", true)})));
    ASSERT_TRUE(WriteFileBytes(dir / "names.txt", file.Bytes));
    EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt", "/skipunknown"}),
              (TLines{"A.PAK",
                      Listed("CAF\xC9/\x8CUVRE.TXT", Printed("Caf\xC3\xA9/\xC5\x93uvre.txt",
                                                           "Caf\xE9/\x9Cuvre.txt")),
                      Listed("NA\xCFVE\x80.TXT", Printed("na\xC3\xAFve\xE2\x82\xAC.txt",
                                                       "na\xEFve\x80.txt"))}))
        << file.Form;
    EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "Caf\xC3\xA9/", "Caf\xC3\xA9/\xC5\x93uvre.txt",
                                   "names.txt", "na\xC3\xAFve\xE2\x82\xAC.txt"}))
        << file.Form;
  }
}

// Several name files go into one table in the order given, each read in its own encoding:
// here UTF-16 from an editor, Windows-1252 with accents, and UTF-8 without a final line
// end. A later line wins over an earlier one of its hash, across files as within one.
TEST(VendleNameSpellings, ReadsSeveralNameFilesIntoOneTable) {
  TTempDir dir;
  const std::vector<TPakEntry> entries = {
      PakEntry("sound/door.wav", "1", false), PakEntry("CAF\xC9.TXT", "2", true),
      PakEntry("maps/last.map", "3", false), PakEntry("Shared.ini", "4", true),
      PakEntry("unknown.bin", "5", false)};
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak(entries)));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt",
                             Utf16Of("sound/door.wav\r\nshared.ini\r\n", boLittleEndian)));
  ASSERT_TRUE(WriteFileBytes(dir / "accents.txt", "Caf\xE9.txt\r\nSHARED.INI\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir / "found.txt", "Shared.ini\nmaps/last.map"));
  const TLines listed = {
      "A.PAK",
      Listed("sound/door.wav", "sound/door.wav"),
      Listed("CAF\xC9.TXT", Printed("Caf\xC3\xA9.txt", "Caf\xE9.txt")),
      Listed("maps/last.map", "maps/last.map"),
      Listed("Shared.ini", "Shared.ini")};
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt", "/names=accents.txt",
                                 "/NAMES=found.txt", "/skipunknown"}),
            listed);
  EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "Caf\xC3\xA9.txt", "Shared.ini", "accents.txt",
                                 "found.txt", "maps/", "maps/last.map", "names.txt", "sound/",
                                 "sound/door.wav"}));
  // In the other order the UTF-16 file's spelling is the later one.
  TTempDir again;
  for (const char* file : {"A.PAK", "names.txt", "accents.txt", "found.txt"})
    fs::copy_file(dir / file, again / file);
  TLines reversed = RunVendle(again.Path, {"A.PAK", "/names=found.txt", "/names=accents.txt",
                                           "/names=names.txt"});
  ASSERT_EQ(reversed.size(), 6u);
  EXPECT_EQ(reversed[4], Listed("shared.ini", "shared.ini"));
  EXPECT_EQ(reversed[5], Listed("unknown.bin", "A.PAK_" + HexOf(PakNameHash("unknown.bin")) + ".dat"));
}

// The five bytes Windows-1252 leaves undefined become the C1 controls of the same value.
TEST(VendleNameSpellings, WritesUndefinedWindows1252BytesAsTheirControlCharacters) {
  TTempDir dir;
  const std::string name = "\x81\x8D\x8F\x90\x9D.bin";
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry(name, "x", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", name + "\n"));
  const std::string utf8 = "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D.bin";
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}),
            (TLines{"A.PAK", Listed(name, Printed(utf8, name))}));
  EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "names.txt", utf8}));
}

// A line of a Unicode name file that Windows-1252 cannot hold names nothing: it does not
// replace the earlier line of the same entry, and the entry keeps that name.
TEST(VendleNameSpellings, SkipsUnicodeLinesThatWindows1252CannotHold) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("A.TXT", "a", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", Utf16Of("a.txt\n\xD0\x96.txt\n", boLittleEndian)));
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}),
            (TLines{"A.PAK", Listed("A.TXT", "a.txt")}));
}

TEST(VendleNameSpellings, FindsTheMaskDirectoryAndTheNameFileInAnotherCase) {
  TTempDir dir;
  fs::create_directories(dir / "DATA/Lists");
  ASSERT_TRUE(WriteFileBytes(dir / "DATA/A.PAK", BuildPak({PakEntry("a.txt", "a", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "DATA/Lists/names.txt", "a.txt\n"));
  // The header line shows the directory as typed; the file is read from where it is.
  EXPECT_EQ(RunVendle(dir.Path, {"data/*.pak", "/names=data/LISTS/NAMES.TXT"}),
            (TLines{"data/A.PAK", Listed("a.txt", "a.txt")}));
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "a");
}

// Paths the system gives are used as it gives them, whatever their script: a mask and a
// name file inside folders named in Cyrillic and CJK, and a generated name made from an
// archive's found name.
// The typed paths and the archive's found name reach the files as written; the Windows
// build prints them in the ANSI code page, "?" for each character it lacks.
TEST(VendleNameSpellings, UsesPathsInAnyScriptAsTheSystemGivesThem) {
  TTempDir dir;
  const std::string cyrillic = "\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2";  // Архив
  const std::string cjk = "\xE6\x95\xB0\xE6\x8D\xAE";                       // 数据
  fs::create_directories(dir / cyrillic);
  fs::create_directories(dir / cjk);
  ASSERT_TRUE(WriteFileBytes(dir / (cyrillic + "/" + cyrillic + ".pak"),
                             BuildPak({PakEntry("known.txt", "k", false),
                                       PakEntry("unknown.txt", "u", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / (cjk + "/names.txt"), "known.txt\n"));
  std::string generated = cyrillic + ".pak_" + HexOf(PakNameHash("unknown.txt")) + ".dat";
  const std::string printed = kUnderWindows ? "?????" : cyrillic;
  EXPECT_EQ(RunVendle(dir.Path, {cyrillic + "/*.PAK", "/names=" + cjk + "/names.txt"}),
            (TLines{printed + "/" + printed + ".pak", Listed("known.txt", "known.txt"),
                    Listed("unknown.txt",
                           printed + ".pak_" + HexOf(PakNameHash("unknown.txt")) + ".dat")}));
  EXPECT_EQ(ReadFileBytes(dir / "known.txt"), "k");
  EXPECT_EQ(ReadFileBytes(dir / generated), "u");
}

}  // namespace
