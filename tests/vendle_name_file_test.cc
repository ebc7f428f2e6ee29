// The name-file line reader and the name table built from it.
#include <gtest/gtest.h>

#include "byte_writer.h"
#include "console.h"
#include "names/hash_name.h"
#include "names/name_file.h"
#include "names/name_table.h"
#include "platform/platform.h"
#include "temp_dir.h"
#include "utf16_writer.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path, size_t chunkSize) {
  TFileSystemPtr files = NewFileSystem();
  TFile file;
  EXPECT_TRUE(OpenInputFile(*files, path, omRead, file));
  TNameFileFormat format;
  EXPECT_TRUE(DetectNameFileFormat(file, format));
  TNameFileReader reader;
  StartNameFileReader(reader, file, format, chunkSize);
  std::vector<std::string> lines;
  std::string line;
  while (ReadNameLine(reader, line)) lines.push_back(line);
  return lines;
}

using L = std::vector<std::string>;

struct TLinesCase {
  std::string Bytes;
  L Lines;
};

void ExpectLinesInChunksOfEverySize(const std::vector<TLinesCase>& cases) {
  TTempDir dir;
  std::string path = dir / "names.txt";
  for (const TLinesCase& c : cases) {
    ASSERT_TRUE(WriteFileBytes(path, c.Bytes));
    // Tiny chunks put every line end, 0x1A and multi-byte character on a chunk boundary
    // somewhere.
    for (size_t chunkSize : {1, 2, 3, 65536})
      EXPECT_EQ(ReadLines(path, chunkSize), c.Lines)
          << testing::PrintToString(c.Bytes) << " in chunks of " << chunkSize;
  }
}

}  // namespace

TEST(NameFileReader, SplitsBytesIntoLines) {
  const std::vector<TLinesCase> cases = {
      {"", L{}},
      {"a", L{"a"}},
      {"a\n", L{"a"}},
      {"a\nb", L{"a", "b"}},
      {"a\r\nb\r\n", L{"a", "b"}},
      {"a\rb\n", L{"ab"}},                // a stray CR is dropped, the line goes on
      {"a\r", L{"a"}},
      {"a\r\r\nb", L{"a", "b"}},
      {"\n\n", L{"", ""}},
      {"a\n\nb\n", L{"a", "", "b"}},
      {"a\r\n\r\n", L{"a", ""}},
      {std::string("a\0b\n", 4), L{std::string("a\0b", 3)}},
      {"\x1A" "a\n", L{}},                // 0x1A starting a line ends the file
      {"a\n\x1A" "b\n", L{"a"}},
      {"ab\x1A" "cd\nef\n", L{"ab", "ef"}},  // inside a line: the rest of the line is skipped
      {"ab\x1A" "cd\r\nef", L{"ab", "ef"}},
      {"ab\x1A\ncd", L{"ab", "cd"}},
      {"ab\x1A" "cd\x1A" "ef\ngh\n", L{"ab"}},  // a further 0x1A in that rest ends the file
      {"ab\x1A", L{"ab"}},
  };
  ExpectLinesInChunksOfEverySize(cases);
}

// Every line comes out in Windows-1252, whatever form the file stores it in; the line
// rules hold for the decoded text.
TEST(NameFileReader, DecodesUnicodeFilesIntoWindows1252) {
  const std::string utf8 = "a\r\nCaf\xC3\xA9/\xC5\xA0\xE2\x82\xAC.txt\n\n\xC2\x81\r\n";
  const L lines = {"a", "Caf\xE9/\x8A\x80.txt", "", "\x81"};
  const std::vector<TLinesCase> cases = {
      {"caf\xE9.txt\n", L{"caf\xE9.txt"}},   // Windows-1252: byte for byte
      {"plain\n", L{"plain"}},
      {utf8, lines},                       // UTF-8 without a mark
      {kUtf8Mark + utf8, lines},
      {kUtf8Mark + std::string("a\nb"), L{"a", "b"}},  // the mark is not part of the first line
      {Utf16Of(utf8, boLittleEndian), lines},
      {Utf16Of(utf8, boBigEndian), lines},
      // One byte that is not UTF-8 makes the whole file Windows-1252.
      {"caf\xC3\xA9\n\xE9\n", L{"caf\xC3\xA9", "\xE9"}},
      // A character Windows-1252 lacks: the line names nothing and is left out.
      {"a\n\xD0\x96.txt\n\xE4\xB8\xAD\nb\xC3\xA9", L{"a", "b\xE9"}},
      {Utf16Of("a\n\xF0\x9F\x98\x80\nb", boLittleEndian), L{"a", "b"}},
      {kUtf8Mark + std::string("\xE9\na"), L{"a"}},          // a mark, then no UTF-8
      {Utf16Of("a\x1A" "b\nc\n\x1A" "d", boBigEndian), L{"a", "c"}},
      {Utf16Of("a\n", boLittleEndian) + std::string("\x3D\xD8\nb", 3), L{"a"}},  // lone surrogate, odd byte
      {Utf16Of("", boLittleEndian), L{}},
      {kUtf8Mark, L{}},
  };
  ExpectLinesInChunksOfEverySize(cases);
}

TEST(NameFileReader, ReadsLinesLongerThanAChunk) {
  TTempDir dir;
  std::string longLine(200000, 'x');
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", longLine + "\r\nshort"));
  EXPECT_EQ(ReadLines(dir / "names.txt", 65536), (std::vector<std::string>{longLine, "short"}));
}

namespace {

struct NameTableTest : testing::Test {
  TTempDir Dir;
  TFileSystemPtr Files = NewFileSystem();
  TNameTable Table;

  void Load(const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt", bytes));
    ASSERT_TRUE(LoadNameFile(*Files, Dir / "names.txt", Table));
  }
  std::string Lookup(const std::string& name) {
    return LookupName(Table, HashName(NormaliseName(name)));
  }
};

}  // namespace

TEST_F(NameTableTest, KeepsTheLastOfLinesWithTheSameHashAsWritten) {
  Load("a/b.txt\nA\\B.TXT\n");
  EXPECT_EQ(Lookup("a/b.txt"), "A\\B.TXT");
  Load("A\\B.TXT\na/b.txt\n");
  EXPECT_EQ(Lookup("A\\B.TXT"), "a/b.txt");
}

TEST_F(NameTableTest, StoresEachLineWhole) {
  Load("first\r\nkey=value.txt\r\nst\rray\nsound/fx/door.wav");
  EXPECT_EQ(Lookup("first"), "first");
  EXPECT_EQ(Lookup("key=value.txt"), "key=value.txt");
  EXPECT_EQ(Lookup("stray"), "stray");  // the stray CR is neither stored nor hashed
  EXPECT_EQ(Lookup("SOUND\\FX\\DOOR.WAV"), "sound/fx/door.wav");
  EXPECT_EQ(Lookup("unknown"), "");
}

TEST_F(NameTableTest, StoresAndHashesTheWindows1252FormOfAUnicodeLine) {
  Load(Utf16Of("Caf\xC3\xA9/\xC5\xA0.txt\n\xD0\x96\n", boLittleEndian));
  EXPECT_EQ(Lookup("CAF\xC9\\\x8A.TXT"), "Caf\xE9/\x8A.txt");
  EXPECT_EQ(Table.OccupiedSlots, 1u);
}

TEST_F(NameTableTest, HashesALineCutBy0x1AAsCut) {
  Load("ab\x1A" "cd\nef\n");
  EXPECT_EQ(Lookup("ab"), "ab");
  EXPECT_EQ(Lookup("abcd"), "");
  EXPECT_EQ(Lookup("ef"), "ef");
}

TEST_F(NameTableTest, FindsEveryOneOfManyLines) {
  // Enough lines for long probe runs in the index; every tenth name comes again later in
  // another spelling with the same hash, which must replace the first.
  auto name = [](int i) { return "dir" + std::to_string(i % 97) + "/n" + std::to_string(i); };
  auto later = [](int i) { return "DIR" + std::to_string(i % 97) + "\\N" + std::to_string(i); };
  std::string file;
  for (int i = 0; i < 20000; ++i) file += name(i) + "\n";
  for (int i = 0; i < 20000; i += 10) file += later(i) + "\n";
  Load(file);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(Lookup(name(i)), i % 10 == 0 ? later(i) : name(i));
  for (int i = 20000; i < 20100; ++i) EXPECT_EQ(Lookup(name(i)), "");
}

TEST(NameTable, FailsForAMissingFile) {
  TTempDir dir;
  TFileSystemPtr files = NewFileSystem();
  TNameTable table;
  FlushLines();
  testing::internal::CaptureStdout();
  bool loaded = LoadNameFile(*files, dir / "missing.txt", table);
  FlushLines();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: cannot read name file\n");
  EXPECT_FALSE(loaded);
}
