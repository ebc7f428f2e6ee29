// Vendle on whole archives: every failure in its place, names from the name file or
// generated, and the entries in directory order.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"

namespace {

using TLines = std::vector<std::string>;

// Gives the line expected for one entry: two spaces, the hash, a space, then the name exactly as
// it should be printed. Failure messages below an entry are indented by four spaces instead, so
// the two kinds of line cannot be confused in the expected lists.
std::string Listing(uint32_t hash, const std::string& name) {
  return "  " + HexOf(hash) + " " + name;
}

// The hash is padded to eight digits, so hash 0 in DATA.PAK gives DATA.PAK_00000000.dat. Pass the
// archive's bare file name here, without the directory it was found in.
std::string Generated(const std::string& archive, uint32_t hash) {
  return archive + "_" + HexOf(hash) + ".dat";
}

}  // namespace

// One run over six paths, whose leading digits fix the order in which they are expected. The first
// four archives fail before any entry is listed; the last mixes good and bad entries to show that
// a failure does not stop the entries after it.
TEST(VendleArchive, ReportsEachFailureInItsPlace) {
  TTempDir dir;
  std::string header;
  PutU32(header, 0xFFFFFFFF);
  PutU32(header, 0);
  // The explicit length keeps the embedded zero bytes, which would otherwise end the literal after
  // its first byte. Five bytes are fewer than the 8-byte header.
  ASSERT_TRUE(WriteFileBytes(dir / "1SHORT.PAK", std::string("\x01\0\0\0\0", 5)));
  // A complete header whose entry count is 0, which gets a message of its own instead of counting
  // as an invalid file.
  ASSERT_TRUE(WriteFileBytes(dir / "2EMPTY.PAK", std::string(8, '\0')));
  // The count claims 4294967295 entries, but only 12 bytes follow, less than a single 16-byte
  // directory record.
  ASSERT_TRUE(WriteFileBytes(dir / "3HUGE.PAK", header + std::string(12, '\x01')));
  std::string cut = BuildPak({PakEntry("x", "x", false), PakEntry("y", "y", false)});
  // Keeps the header, the first directory record and half of the second, 32 bytes in all. The
  // first record is intact, yet no entry may be listed, because the directory has to be read whole
  // first.
  ASSERT_TRUE(WriteFileBytes(dir / "4CUT.PAK", cut.substr(0, 8 + 16 + 8)));
  // The name matches the mask, but a directory is no archive: the expected output goes from
  // 4CUT.PAK straight to 6ENTRIES.PAK.
  std::filesystem::create_directory(dir / "5DIR.PAK");

  std::string content = "compressible content, compressible content, compressible";
  std::string stream = ZlibCompress(content);
  std::string damaged = stream;
  // Flipping bits in one byte keeps the stream's length, so the entry can still be read in full
  // and fails only when it is inflated.
  damaged[stream.size() / 2] ^= 0x55;
  std::vector<TPakEntry> entries = {
      PakEntry("stored", "stored bytes", false),
      PakEntry("offset wraps", "0123456789", false),
      PakEntry("past the end", "0123456789", false),
      PakEntry("damaged", content, true),
      PakEntry("too short", content, true),
      PakEntry("bomb", content, true),
      PakEntry("empty", "", false),
      PakEntry("empty past the end", "", false),
      PakEntry("inflated", content, true),
  };
  // 0xFFFFFFF8 + 10 is 2 in 32 bits, so an end computed in that width would seem to lie inside the
  // file.
  entries[1].Offset = 0xFFFFFFF8;  // Offset + Size wraps around 32 bits
  // Only 10 bytes are stored and the whole archive is shorter than 1000 bytes, so the read must
  // run past its end.
  entries[2].Size = 1000;
  entries[3].Stored = damaged;
  // The stream itself is intact and gives 56 bytes, but the directory now claims 57. Inflating
  // without an error is not enough; the length must match too.
  entries[4].Size = static_cast<uint32_t>(content.size() + 1);
  entries[5].Size = 0xFFFFFFFF;
  entries[7].Offset = 0xFFFFFFFF;  // no bytes to read there: an empty file all the same
  ASSERT_TRUE(WriteFileBytes(dir / "6ENTRIES.PAK", BuildPak(entries)));

  // No name file is passed to this run, so each output file is found by its entry's hash, not by
  // the descriptive name given above.
  auto at = [&](size_t i) { return Generated("6ENTRIES.PAK", entries[i].NameHash); };
  auto listed = [&](size_t i) { return Listing(entries[i].NameHash, at(i)); };
  EXPECT_EQ(RunVendle(dir.Path, {"*.PAK"}), (TLines{
                                           "1SHORT.PAK",
                                           "  not a valid PAK file",
                                           "2EMPTY.PAK",
                                           "  archive is empty",
                                           "3HUGE.PAK",
                                           "  error reading structures",
                                           "4CUT.PAK",
                                           "  error reading structures",
                                           "6ENTRIES.PAK",
                                           listed(0),
                                           listed(1),
                                           "    read error",
                                           listed(2),
                                           "    read error",
                                           listed(3),
                                           "    decompression error",
                                           listed(4),
                                           "    decompression error",
                                           listed(5),
                                           "    decompression error",
                                           listed(6),
                                           listed(7),
                                           listed(8),
                                       }));
  EXPECT_EQ(ReadFileBytes(dir / at(0)), "stored bytes");
  // A read error leaves no file behind, unlike a decompression error, which still has stored bytes
  // to write.
  EXPECT_FALSE(std::filesystem::exists(dir / at(1)));
  EXPECT_FALSE(std::filesystem::exists(dir / at(2)));
  // A stream that does not inflate to Size is written as it is stored.
  EXPECT_EQ(ReadFileBytes(dir / at(3)), damaged);
  EXPECT_EQ(ReadFileBytes(dir / at(4)), stream);
  EXPECT_EQ(ReadFileBytes(dir / at(5)), stream);
  // Existence is checked separately, so that empty content cannot be mistaken for a file that was
  // never made.
  for (size_t empty : {6, 7}) {
    EXPECT_TRUE(std::filesystem::exists(dir / at(empty)));
    EXPECT_EQ(ReadFileBytes(dir / at(empty)), "");
  }
  EXPECT_EQ(ReadFileBytes(dir / at(8)), content);
}

namespace {

// The tests refer to these entries by index: 3 is missing from the name file, 4 has hash 0, and 5
// and 6 share one hash. Each test gets a fresh fixture and directory, so files written by one run
// cannot satisfy another test.
struct VendleNames : testing::Test {
  TTempDir Dir;
  std::vector<TPakEntry> Entries = {
      PakEntry("sound/fx/door.wav", "door", false),
      PakEntry("MUSIC\\THEME\\MAIN.MID", "theme theme theme theme", true),
      PakEntry("readme.txt", "read me", false),
      PakEntry("secret.bin", "not in the name file", false),
      PakEntry("", "hash zero", false),
      PakEntry("twice.txt", "first", false),
      PakEntry("twice.txt", "second", true),
  };

  void SetUp() override {
    // The empty line in the name file tests something only if an empty name really hashes to 0, so
    // setup stops here otherwise.
    ASSERT_EQ(Entries[4].NameHash, 0u);
    ASSERT_TRUE(WriteFileBytes(Dir / "DATA.PAK", BuildPak(Entries)));
    // CR LF lines, both slash forms, a later line with the same hash, an empty line (hash
    // 0, which counts as no name) and a line that no entry asks for.
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt",
                               "sound/fx/door.wav\r\n"
                               "MUSIC\\THEME\\MAIN.MID\r\n"
                               "README.TXT\r\n"
                               "readme.txt\r\n"
                               "\r\n"
                               "unused\\entry.txt\r\n"
                               "twice.txt\r\n"));
  }
  std::string Listed(size_t i, const std::string& name) {
    return Listing(Entries[i].NameHash, name);
  }
};

}  // namespace

TEST_F(VendleNames, WritesKnownEntriesUnderTheirNamesAndOthersUnderGeneratedOnes) {
  // README.TXT and readme.txt share a hash, and the later line supplies the name. The listing
  // keeps the backslashes of entry 1 as they stand in the name file.
  EXPECT_EQ(RunVendle(Dir.Path, {"DATA.PAK", "/names=names.txt"}),
            (TLines{
                "DATA.PAK",
                Listed(0, "sound/fx/door.wav"),
                Listed(1, "MUSIC\\THEME\\MAIN.MID"),
                Listed(2, "readme.txt"),
                Listed(3, Generated("DATA.PAK", Entries[3].NameHash)),
                Listed(4, "DATA.PAK_00000000.dat"),
                Listed(5, "twice.txt"),
                Listed(6, "twice.txt"),
            }));
  // Both slash forms create directories, so the backslash name ends up as MUSIC/THEME/MAIN.MID.
  // Seven entries leave six files, because the two named twice.txt share a path.
  EXPECT_EQ(TreeOf(Dir), (TLines{
                             "DATA.PAK",
                             "DATA.PAK_00000000.dat",
                             Generated("DATA.PAK", Entries[3].NameHash),
                             "MUSIC/",
                             "MUSIC/THEME/",
                             "MUSIC/THEME/MAIN.MID",
                             "names.txt",
                             "readme.txt",
                             "sound/",
                             "sound/fx/",
                             "sound/fx/door.wav",
                             "twice.txt",
                         }));
  EXPECT_EQ(ReadFileBytes(Dir / "MUSIC/THEME/MAIN.MID"), "theme theme theme theme");
  EXPECT_EQ(ReadFileBytes(Dir / "sound/fx/door.wav"), "door");
  EXPECT_EQ(ReadFileBytes(Dir / "twice.txt"), "second");  // the later entry overwrote it
}

TEST_F(VendleNames, SkipsUnknownEntriesSilently) {
  // Entries 3 and 4 lose their listing lines as well as their files.
  EXPECT_EQ(RunVendle(Dir.Path, {"DATA.PAK", "/names=names.txt", "/skipunknown"}),
            (TLines{
                "DATA.PAK",
                Listed(0, "sound/fx/door.wav"),
                Listed(1, "MUSIC\\THEME\\MAIN.MID"),
                Listed(2, "readme.txt"),
                Listed(5, "twice.txt"),
                Listed(6, "twice.txt"),
            }));
  EXPECT_FALSE(std::filesystem::exists(Dir / "DATA.PAK_00000000.dat"));
  EXPECT_FALSE(std::filesystem::exists(Dir / Generated("DATA.PAK", Entries[3].NameHash)));
}

TEST_F(VendleNames, GeneratesEveryNameWithoutANameFile) {
  TLines expected = {"DATA.PAK"};
  // Entries 5 and 6 have equal hashes, so the same generated name is expected twice in a row.
  for (size_t i = 0; i < Entries.size(); ++i)
    expected.push_back(Listed(i, Generated("DATA.PAK", Entries[i].NameHash)));
  EXPECT_EQ(RunVendle(Dir.Path, {"DATA.PAK"}), expected);
  EXPECT_EQ(ReadFileBytes(Dir / Generated("DATA.PAK", Entries[1].NameHash)),
            "theme theme theme theme");
}

TEST(VendleArchive, HandlesEntriesInDirectoryOrderWhateverTheirOffsets) {
  TTempDir dir;
  std::vector<TPakEntry> entries = {PakEntry("1", "one", false), PakEntry("2", "two", true),
                                    PakEntry("3", "three", false)};
  TPakLayout layout;
  // Puts the data in the opposite order to the directory, so handling entries by offset would list
  // 3, 2, 1.
  layout.DataInReverse = true;
  ASSERT_TRUE(WriteFileBytes(dir / "R.PAK", BuildPak(entries, layout)));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "1\n2\n3\n"));
  EXPECT_EQ(RunVendle(dir.Path, {"R.PAK", "/names=names.txt"}),
            (TLines{"R.PAK", Listing(entries[0].NameHash, "1"), Listing(entries[1].NameHash, "2"),
                    Listing(entries[2].NameHash, "3")}));
  // Joining the contents in name order also shows that each file received its own entry's data.
  EXPECT_EQ(ReadFileBytes(dir / "1") + ReadFileBytes(dir / "2") + ReadFileBytes(dir / "3"),
            "onetwothree");
}

// The archive's heading keeps the data/ prefix, while generated names use only A.PAK or b.pak, in
// the case found on disk. The mask's lower-case extension matches both.
TEST(VendleArchive, NamesGeneratedFilesAfterTheFoundNameOnly) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "data");
  TPakEntry a = PakEntry("a", "from a", false), b = PakEntry("b", "from b", false);
  // b.pak is created first, so the expected order cannot come from the order of creation.
  ASSERT_TRUE(WriteFileBytes(dir / "data/b.pak", BuildPak({b})));
  ASSERT_TRUE(WriteFileBytes(dir / "data/A.PAK", BuildPak({a})));
  EXPECT_EQ(RunVendle(dir.Path, {"data/*.pak"}),
            (TLines{"data/A.PAK", Listing(a.NameHash, Generated("A.PAK", a.NameHash)),
                    "data/b.pak", Listing(b.NameHash, Generated("b.pak", b.NameHash))}));
  // The output lands in the directory of the run, not beside the archive in data.
  EXPECT_EQ(ReadFileBytes(dir / Generated("A.PAK", a.NameHash)), "from a");
  EXPECT_EQ(ReadFileBytes(dir / Generated("b.pak", b.NameHash)), "from b");
}
