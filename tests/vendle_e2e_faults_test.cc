// Vendle against what users meet: archives whose every count, size and offset is hostile,
// outputs that cannot be made and name files that are no regular file. Each hostile
// archive runs under a memory and a time limit, and its peak memory must stay near what
// the tool needs with no archive at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "byte_writer.h"
#include "limited_run.h"
#include "pak_writer.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// The status a run of one archive ends with when it prints `lines` under the archive's
// path: 1 once any of them is a message of failure, not an entry's listing line.
int StatusOf(const TLines& lines) {
  for (const std::string& line : lines)
    if (line.size() < 11 || line.compare(0, 2, "  ") != 0 || line[2] == ' ' || line[10] != ' ')
      return 1;
  return 0;
}

// `value` as seven hexadecimal digits and a line end.
std::string Format7Hex(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string line(8, '\n');
  for (int i = 6; i >= 0; --i, value >>= 4) line[static_cast<size_t>(i)] = kDigits[value & 15];
  return line;
}

constexpr uint32_t kHash = 0x0A1B2C3D;
const std::string kListed = "  0A1B2C3D H.PAK_0A1B2C3D.dat";

// Directory fields of the first entry.
constexpr size_t kEntryCountAt = 0, kOffsetAt = 12, kSizeAt = 16, kPackedSizeAt = 20;

// One entry at offset 24: "0123456789" stored, or 1000 bytes as a zlib stream.
std::string OneEntryArchive(bool compressed) {
  TPakEntry entry = PakEntry("", compressed ? std::string(1000, 'a') : "0123456789", compressed);
  entry.NameHash = kHash;
  return BuildPak({entry});
}

std::string With(std::string archive, size_t at, uint32_t value) {
  SetU32(archive, at, value);
  return archive;
}

}  // namespace

TEST(VendleFaults, HostileLengthsGiveTheirMessageInBoundedMemoryAndTime) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit and /usr/bin/time";
  if (!CanMeasurePeakMemory()) GTEST_SKIP() << "/usr/bin/time is not installed; ./test installs it";
  const std::string stored = OneEntryArchive(false);
  const std::string packed = OneEntryArchive(true);
  const uint32_t storedEnd = static_cast<uint32_t>(stored.size());  // 34
  const uint32_t packedLength = static_cast<uint32_t>(packed.size()) - 24;
  const TLines extracted = {kListed};
  const TLines readError = {kListed, "    read error"};
  const TLines inflateError = {kListed, "    decompression error"};
  const TLines structures = {"  error reading structures"};
  const struct {
    const char* Field;
    std::string Archive;
    TLines Expected;
  } cases[] = {
      {"EntryCount 0", With(stored, kEntryCountAt, 0), {"  archive is empty"}},
      {"EntryCount 1", With(stored, kEntryCountAt, 1), extracted},
      {"EntryCount max", With(stored, kEntryCountAt, 0xFFFFFFFF), structures},
      {"EntryCount past the end", With(stored, kEntryCountAt, 2), structures},
      {"Offset 0", With(stored, kOffsetAt, 0), extracted},
      {"Offset 1", With(stored, kOffsetAt, 1), extracted},
      {"Offset max", With(stored, kOffsetAt, 0xFFFFFFFF), readError},
      {"Offset past the end", With(stored, kOffsetAt, storedEnd - 9), readError},
      {"Size 0", With(stored, kSizeAt, 0), extracted},
      {"Size 1", With(stored, kSizeAt, 1), extracted},
      {"Size max", With(stored, kSizeAt, 0xFFFFFFFF), readError},
      {"Size past the end", With(stored, kSizeAt, 11), readError},
      {"Size 512 MiB, within the memory limit", With(stored, kSizeAt, 512 << 20), readError},
      {"PackedSize 0", With(packed, kPackedSizeAt, 0), readError},
      {"PackedSize 1", With(packed, kPackedSizeAt, 1), inflateError},
      {"PackedSize max", With(packed, kPackedSizeAt, 0xFFFFFFFF), readError},
      {"PackedSize past the end", With(packed, kPackedSizeAt, packedLength + 1), readError},
      {"compressed Size 0", With(packed, kSizeAt, 0), inflateError},
      {"compressed Size 1", With(packed, kSizeAt, 1), inflateError},
      {"compressed Size max", With(packed, kSizeAt, 0xFFFFFFFF), inflateError},
      {"compressed Size beyond what the stream can give",
       With(packed, kSizeAt, packedLength * 1032 + 1), inflateError},
      {"compressed Size 512 MiB", With(packed, kSizeAt, 512 << 20), inflateError},
  };
  TTempDir dir;
  TLimitedRun idle = RunLimited(VENDLE_UNDER_TEST, {"NONE*.PAK"}, dir.Path);
  ASSERT_EQ(idle.Lines, TLines{"No matches for \"NONE*.PAK\""});
  ASSERT_GT(idle.PeakKiB, 0);
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir / "H.PAK", c.Archive));
    TLimitedRun run = RunLimited(VENDLE_UNDER_TEST, {"H.PAK"}, dir.Path);
    TLines expected = {"H.PAK"};
    expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
    EXPECT_EQ(run.ExitStatus, StatusOf(c.Expected)) << c.Field;
    EXPECT_EQ(run.Lines, expected) << c.Field;
    // The archive is a few dozen bytes; nothing it claims may cost more than a few MiB.
    // (Claims beyond the limit fail to allocate; those within it would show here.)
    EXPECT_LE(run.PeakKiB, idle.PeakKiB + 4096) << c.Field;
    printf("%-50s peak %ld KiB (without an archive %ld KiB)\n", c.Field, run.PeakKiB,
           idle.PeakKiB);
  }
}

TEST(VendleFaults, ReportsAnOutputPathThatIsADirectoryAndGoesOn) {
  TTempDir dir;
  fs::create_directories(dir / "taken/inside");
  TPakEntry first = PakEntry("taken", "cannot be written", false);
  TPakEntry second = PakEntry("after.txt", "written", true);
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({first, second})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "taken\nafter.txt\n"));
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}),
            (TLines{"A.PAK", "  " + HexOf(first.NameHash) + " taken",
                    "    error opening output file", "  " + HexOf(second.NameHash) + " after.txt"}));
  EXPECT_TRUE(fs::is_directory(dir / "taken/inside"));
  EXPECT_EQ(ReadFileBytes(dir / "after.txt"), "written");
}

// A console reader that goes away ends neither the run nor its writes: the listing's lines
// fail quietly, every entry is still written, and the status is 0. The lines are long
// enough that the pipe and head's one read cannot take all of them.
TEST(VendleFaults, GoesOnWhenTheConsoleReaderHasGone) {
  if (kUnderWindows) GTEST_SKIP() << "a POSIX signal";
  TTempDir dir;
  std::vector<TPakEntry> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back(PakEntry("e" + std::to_string(i), std::to_string(i), false));
  const std::string archive = "AN_ARCHIVE_WITH_A_NAME_LONG_ENOUGH_FOR_LONG_LINES.PAK";
  ASSERT_TRUE(WriteFileBytes(dir / archive, BuildPak(entries)));
  TRunResult run = RunToolIntoHead(VENDLE_UNDER_TEST, {archive}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output), TLines{archive});
  EXPECT_EQ(TreeOf(dir).size(), entries.size() + 1);
  for (const TPakEntry& entry : entries)
    ASSERT_EQ(ReadFileBytes(dir / (archive + "_" + HexOf(entry.NameHash) + ".dat")), entry.Content);
}

// Only a regular file is read as a name file: a FIFO without a writer must not make the
// open wait, and one that a writer fills once could not be read a second time anyway.
TEST(VendleFaults, StopsWhenTheNameFileIsNoRegularFile) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("a.txt", "a", false)})));
  fs::create_directory(dir / "names.dir");
  fs::create_symlink("/dev/zero", dir / "names.dev");
  std::vector<std::string> nameFiles = {"names.dir", "names.dev"};
  if (!kUnderWindows) {
    ASSERT_EQ(mkfifo((dir / "names.fifo").c_str(), 0666), 0);
    nameFiles.push_back("names.fifo");
  }
  for (const std::string& nameFile : nameFiles) {
    EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=" + nameFile}, "timeout 20"),
              TLines{"error: cannot read name file"})
        << nameFile;
  }
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

// A name table that memory cannot hold counts as a name file that cannot be read: the
// message, not a process ended by an allocation that failed.
TEST(VendleFaults, StopsWhenTheNameTableDoesNotFitInMemory) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -v";
  if (kToolsUnderSanitizer) GTEST_SKIP() << "needs a tool without a sanitizer; scripts/test-release.sh runs it";
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("a.txt", "a", false)})));
  // 4 Mi distinct lines: their index alone takes more than the 128 MiB the tool may have.
  std::string names;
  for (uint32_t i = 0; i < (4u << 20); ++i) names += Format7Hex(i);
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", names));
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}, "ulimit -v 131072;"),
            TLines{"error: cannot read name file"});
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

// The name table is sized by the distinct names it holds, not by the lines: 8 Mi empty
// lines and a name cost what two names cost.
TEST(VendleFaults, SizesTheNameTableByItsDistinctNames) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit and /usr/bin/time";
  if (!CanMeasurePeakMemory()) GTEST_SKIP() << "/usr/bin/time is not installed; ./test installs it";
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({PakEntry("a.txt", "a", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "few.txt", "a.txt\n"));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", std::string(8 << 20, '\n') + "a.txt\n"));
  TLimitedRun few = RunLimited(VENDLE_UNDER_TEST, {"A.PAK", "/names=few.txt"}, dir.Path);
  TLimitedRun many = RunLimited(VENDLE_UNDER_TEST, {"A.PAK", "/names=names.txt"}, dir.Path);
  const TLines expected = {"A.PAK", "  " + HexOf(PakNameHash("a.txt")) + " a.txt"};
  EXPECT_EQ(few.Lines, expected);
  EXPECT_EQ(many.Lines, expected);
  ASSERT_GT(few.PeakKiB, 0);
  EXPECT_LE(many.PeakKiB, few.PeakKiB + 8192);
}

// Under an address-space limit that one thread runs within, the workers give the sequential
// run's lines and files, and the run goes on to the next archive: every allocation that
// fails is handled where it fails, and the workers are no more than the limit holds.
TEST(VendleFaults, WorkersUnderAnAddressSpaceLimitGiveTheSequentialOutcome) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -v";
  if (kToolsUnderSanitizer) GTEST_SKIP() << "needs a tool without a sanitizer; scripts/test-release.sh runs it";
  std::string content;
  for (int i = 0; content.size() < (12u << 20); ++i) content += "line " + std::to_string(i) + "\n";
  TPakEntry large = PakEntry("", content, true);
  std::vector<TPakEntry> entries;
  std::string names;
  for (int i = 0; i < 12; ++i) {
    std::string name = "large" + std::to_string(i) + ".bin";
    entries.push_back(large);
    entries.back().NameHash = PakNameHash(name);
    names += name + "\n";
  }
  std::string after = BuildPak({PakEntry("after.txt", "the next archive", true)});
  names += "after.txt\n";
  auto prepare = [&](const TTempDir& dir) {
    return WriteFileBytes(dir / "A.PAK", BuildPak(entries)) && WriteFileBytes(dir / "B.PAK", after) &&
           WriteFileBytes(dir / "names.txt", names);
  };
  const std::string limit = "ulimit -v 400000;";
  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  TLines sequential = RunVendle(sequentialDir.Path, {"?.PAK", "/names=names.txt"},
                                limit + " VENDLE_THREADS=1");
  ASSERT_EQ(sequential.size(), 15u);  // both archives, every entry, no message
  for (const char* threads : {"2", "8", "16"}) {
    TTempDir dir;
    ASSERT_TRUE(prepare(dir));
    EXPECT_EQ(RunVendle(dir.Path, {"?.PAK", "/names=names.txt"},
                        limit + " VENDLE_THREADS=" + threads),
              sequential)
        << threads << " threads";
    EXPECT_EQ(DifferingPaths(dir, sequentialDir), TLines{}) << threads << " threads";
  }
}

// Different names that end up as one output path: written in directory order, each over
// the one before.
TEST(VendleFaults, NamesThatMapToOneFileOverwriteInDirectoryOrder) {
  TTempDir dir;
  const struct {
    const char* Name;
    const char* Content;
    bool Compressed;
  } rows[] = {{"\\same.txt", "rooted", false},
              {"C:same.txt", "drive", true},
              {"same.txt", "plain", false},
              {"d/same.txt", "d slash", false},
              {"C:\\d\\same.txt", "d backslash", true}};
  std::vector<TPakEntry> entries;
  std::string nameFile;
  TLines expected = {"A.PAK"};
  for (const auto& row : rows) {
    entries.push_back(PakEntry(row.Name, row.Content, row.Compressed));
    nameFile += std::string(row.Name) + "\n";
    expected.push_back("  " + HexOf(entries.back().NameHash) + " " + row.Name);
  }
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak(entries)));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", nameFile));
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=names.txt"}), expected);
  EXPECT_EQ(TreeOf(dir), (TLines{"A.PAK", "d/", "d/same.txt", "names.txt", "same.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "same.txt"), "plain");
  EXPECT_EQ(ReadFileBytes(dir / "d/same.txt"), "d backslash");
}
