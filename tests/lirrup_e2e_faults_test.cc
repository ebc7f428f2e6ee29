// Lirrup against what users meet: streams whose every count, size and offset is hostile,
// a file-size limit, and a stream named like a track before the walk reaches it. Each
// hostile stream runs under a memory and a time limit, and its peak memory must stay near
// what the tool needs with no stream at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "limited_run.h"
#include "lirrup_threads_support.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "test_signal.h"
#include "under_test.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// The status a run of one stream ends with when it prints `lines` under the stream's path:
// 1 once any of them is a message of failure, not the track list.
int StatusOf(const TLines& lines) {
  for (const std::string& line : lines)
    if (line.rfind("  stream contains ", 0) != 0 && line.rfind("    \"", 0) != 0) return 1;
  return 0;
}

// One mono track "T" at 22050 Hz: four blocks of a sweep in two clusters of two blocks.
TRwsStream BaseDescription() {
  TRwsTrack track;
  track.Name = "T";
  track.ClusterDataSize = 2 * 36;
  track.Data = EncodeAdpcmBlocks(SineSweep(22050, 256 / 22050.0, 200, 2000, 0.5, 1), 1);
  TRwsStream stream;
  stream.Tracks = {track};
  return stream;
}

std::string BaseStream() { return RwsFile(BaseDescription()); }

// Where the fields of BaseStream() lie.
const TRwsOffsets kAt = RwsOffsets(BaseDescription());
const size_t kHeaderSizeAt = kAt.HeaderChunkSize, kTrackCountAt = kAt.TrackCount,
             kDataSizeChunkAt = kAt.DataChunkSize;
const size_t kClusterSizeAt = kAt.TrackLayouts + 16, kClusterDataSizeAt = kAt.TrackLayouts + 32,
             kFirstClusterAt = kAt.TrackLayouts + 36;
const size_t kSampleRateAt = kAt.TrackFormats, kDataSizeAt = kAt.TrackFormats + 8,
             kChannelsAt = kAt.TrackFormats + 13;
constexpr uint32_t kPayloadBytes = 4 * 36;

std::string With(std::string stream, size_t at, uint32_t value) {
  SetU32(stream, at, value);
  return stream;
}

std::string WithChannels(std::string stream, uint8_t channels) {
  stream[kChannelsAt] = static_cast<char>(channels);
  return stream;
}

TLines Listed(uint32_t rate = 22050, unsigned channels = 1) {
  return {"  stream contains 1 track(s):", "    \"T\" (" + std::to_string(rate) + " Hz, " +
                                               std::to_string(channels) + " channels)"};
}

TLines Plus(TLines lines, const std::string& line) {
  lines.push_back(line);
  return lines;
}

}  // namespace

TEST(LirrupFaults, HostileLengthsGiveTheirMessageInBoundedMemoryAndTime) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit and /usr/bin/time";
  if (!CanMeasurePeakMemory()) GTEST_SKIP() << "/usr/bin/time is not installed; ./test installs it";
  const std::string base = BaseStream();
  ASSERT_EQ(base.size(), kAt.DataPayload + kPayloadBytes);
  const uint32_t headerToEnd = static_cast<uint32_t>(base.size() - kAt.HeaderPayload);
  const TLines header = {"  invalid audio header"};
  const TLines data = {"  invalid audio data"};
  const TLines unsupported = Plus(Listed(), "      unsupported track format");
  // sh counts `ulimit -f` in blocks of 512 bytes.
  const long limit = 1024 * 512;
  const long full = 44 + 4 * 64 * 2, empty = 44, none = -1;  // T.wav's size
  const struct {
    const char* Field;
    std::string Stream;
    TLines Expected;
    long WavBytes;
    std::string Prefix = "";
  } cases[] = {
      {"header ChunkSize 0", With(base, kHeaderSizeAt, 0), header, none},
      {"header ChunkSize 1", With(base, kHeaderSizeAt, 1), header, none},
      {"header ChunkSize max", With(base, kHeaderSizeAt, 0xFFFFFFFF), header, none},
      {"header ChunkSize past the end", With(base, kHeaderSizeAt, headerToEnd + 1), header, none},
      {"data ChunkSize 0", With(base, kDataSizeChunkAt, 0), Listed(), full},
      {"data ChunkSize 1", With(base, kDataSizeChunkAt, 1), Listed(), full},
      {"data ChunkSize max", With(base, kDataSizeChunkAt, 0xFFFFFFFF), data, none},
      {"data ChunkSize past the end", With(base, kDataSizeChunkAt, kPayloadBytes + 1), data, none},
      {"TrackCount 0", With(base, kTrackCountAt, 0), {"  stream contains 0 track(s):"}, none},
      {"TrackCount 1", With(base, kTrackCountAt, 1), Listed(), full},
      {"TrackCount max", With(base, kTrackCountAt, 0xFFFFFFFF), header, none},
      {"TrackCount past the end", With(base, kTrackCountAt, 2), header, none},
      {"ClusterSize 0", With(base, kClusterSizeAt, 0), Listed(), full},
      {"ClusterSize 1", With(base, kClusterSizeAt, 1), Listed(), full},
      {"ClusterSize max", With(base, kClusterSizeAt, 0xFFFFFFFF), Listed(), full},
      {"ClusterDataSize 0", With(base, kClusterDataSizeAt, 0), unsupported, none},
      {"ClusterDataSize 1", With(base, kClusterDataSizeAt, 1), Listed(), empty},
      {"ClusterDataSize max", With(base, kClusterDataSizeAt, 0xFFFFFFFF), Listed(), full},
      {"FirstClusterOffset 0", With(base, kFirstClusterAt, 0), Listed(), full},
      {"FirstClusterOffset 1", With(base, kFirstClusterAt, 1), Listed(), full},
      {"FirstClusterOffset max", With(base, kFirstClusterAt, 0xFFFFFFFF), Listed(), full},
      {"FirstClusterOffset past the end", With(base, kFirstClusterAt, kPayloadBytes), Listed(),
       full},
      {"DataSize 0", With(base, kDataSizeAt, 0), Listed(), empty},
      {"DataSize 1", With(base, kDataSizeAt, 1), Listed(), empty},
      {"DataSize max", With(base, kDataSizeAt, 0xFFFFFFFF), unsupported, none},
      {"DataSize past the end", With(base, kDataSizeAt, kPayloadBytes + 36), Listed(),
       full + 64 * 2},
      {"Channels 0", WithChannels(base, 0), Plus(Listed(22050, 0), "      unsupported track format"),
       none},
      {"Channels max", WithChannels(base, 255), Listed(22050, 255), empty},
      {"SampleRate 0", With(base, kSampleRateAt, 0), Listed(0), full},
      {"SampleRate max", With(base, kSampleRateAt, 0xFFFFFFFF), Listed(0xFFFFFFFF), full},
      // 3.5 GB announced, nearly all of it silence beyond the payload, against the limit.
      {"DataSize of gigabytes under a file-size limit", With(base, kDataSizeAt, 1000000000),
       Plus(Listed(), "      write error"), limit, "ulimit -f 1024;"},
  };
  TTempDir dir;
  TLimitedRun idle = RunLimited(LIRRUP_UNDER_TEST, {"NONE*.RWS"}, dir.Path);
  ASSERT_EQ(idle.Lines, TLines{"No matches for \"NONE*.RWS\""});
  ASSERT_GT(idle.PeakKiB, 0);
  for (const auto& c : cases) {
    fs::remove(dir / "T.wav");
    ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", c.Stream));
    TLimitedRun run = RunLimited(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, c.Prefix);
    TLines expected = {"S.RWS"};
    expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
    EXPECT_EQ(run.ExitStatus, StatusOf(c.Expected)) << c.Field;
    EXPECT_EQ(run.Lines, expected) << c.Field;
    long wavBytes = fs::exists(dir / "T.wav") ? static_cast<long>(fs::file_size(dir / "T.wav")) : -1;
    EXPECT_EQ(wavBytes, c.WavBytes) << c.Field;
    // The stream is a few hundred bytes; nothing it claims may cost more than a few MiB.
    EXPECT_LE(run.PeakKiB, idle.PeakKiB + 4096) << c.Field;
    printf("%-50s peak %ld KiB (without a stream %ld KiB)\n", c.Field, run.PeakKiB,
           idle.PeakKiB);
  }
}

// The bytes of disk `path` takes, which room set aside past its end adds to.
long AllocatedBytes(const fs::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_blocks) * 512 : -1;
}

// A limit on file size ends the write of one track, not the process: the next track is
// written whole, and the track cut short keeps no room for the samples it could not take.
TEST(LirrupFaults, ReportsAWritePastTheFileSizeLimitAndGoesOn) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -f";
  TTempDir dir;
  TRwsTrack big;
  big.Name = "Big";
  big.Data = EncodeAdpcmBlocks(SineSweep(22050, 0.2, 100, 1000, 0.5, 1), 1);  // 8.8 KB of PCM
  TRwsTrack small = big;
  small.Name = "Small";
  small.Data = big.Data.substr(0, 36);
  TRwsStream stream;
  stream.Tracks = {big, small};
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, "ulimit -f 4;");
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Lines(run.Output),
            (TLines{"S.RWS", "  stream contains 2 track(s):", "    \"Big\" (22050 Hz, 1 channels)",
                    "      write error", "    \"Small\" (22050 Hz, 1 channels)"}));
  EXPECT_EQ(fs::file_size(dir / "Big.wav"), 4 * 512u);  // sh counts in blocks of 512 bytes
  const long whole = 44 + static_cast<long>(big.Data.size() / 36) * 64 * 2;
  EXPECT_LT(AllocatedBytes(dir / "Big.wav"), whole);
  EXPECT_EQ(fs::file_size(dir / "Small.wav"), 44u + 64 * 2);
}

// The walk lists the files first and opens each in turn: a track of A.RWS named like X.wav,
// which the mask also matched, must leave X.wav as it was for its turn.
TEST(LirrupFaults, NeverOverwritesAStreamTheWalkHasYetToReach) {
  TTempDir dir;
  TRwsTrack track;
  track.Name = "X";
  track.Data = EncodeAdpcmBlocks(SineSweep(22050, 0.01, 100, 1000, 0.5, 1), 1);
  TRwsStream first, second;
  first.Tracks = {track};
  track.Name = "Y";
  first.Tracks.push_back(track);
  second.Tracks = {track};
  ASSERT_TRUE(WriteFileBytes(dir / "A.RWS", RwsFile(first)));
  ASSERT_TRUE(WriteFileBytes(dir / "X.wav", RwsFile(second)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"*"}, dir.Path);
  EXPECT_EQ(Lines(run.Output),
            (TLines{"A.RWS", "  stream contains 2 track(s):", "    \"X\" (22050 Hz, 1 channels)",
                    "      write error", "    \"Y\" (22050 Hz, 1 channels)", "X.wav",
                    "  stream contains 1 track(s):", "    \"Y\" (22050 Hz, 1 channels)"}));
  EXPECT_EQ(ReadFileBytes(dir / "X.wav"), RwsFile(second));
  EXPECT_EQ(ReadFileBytes(dir / "Y.wav").substr(0, 4), "RIFF");
}

// A console reader that goes away ends neither the run nor its writes: the track lines
// fail quietly, every track is still written, and the status is 0. The names are long
// enough that the pipe and head's one read cannot take all the lines.
TEST(LirrupFaults, GoesOnWhenTheConsoleReaderHasGone) {
  if (kUnderWindows) GTEST_SKIP() << "a POSIX signal";
  TTempDir dir;
  TRwsStream stream;
  for (int t = 0; t < 600; ++t) {
    TRwsTrack track;
    track.Name = "T" + std::to_string(t) + std::string(120, '_');
    track.Data = std::string(36, '\0');
    stream.Tracks.push_back(track);
  }
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  TRunResult run = RunToolIntoHead(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output), TLines{"S.RWS"});
  size_t written = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    written += entry.path().extension() == ".wav" && fs::file_size(entry.path()) == 44 + 64 * 2;
  EXPECT_EQ(written, 600u);
}

// A data chunk larger than the memory the tool may have is converted all the same: each
// track reads its own clusters, so memory never follows the size of the chunk.
TEST(LirrupFaults, ConvertsADataChunkLargerThanMemory) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -v";
  if (kToolsUnderSanitizer) GTEST_SKIP() << "needs a tool without a sanitizer; scripts/test-release.sh runs it";
  TTempDir plainDir, dir;
  ASSERT_TRUE(WriteFileBytes(plainDir / "S.RWS", BaseStream()));
  ASSERT_EQ(RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, plainDir.Path).ExitStatus, 0);
  const uint32_t dataBytes = 300 << 20;  // more than the 256 MiB the tool may have
  std::string stream = With(BaseStream(), kDataSizeChunkAt, dataBytes);
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", stream));
  // The file holds all of it, as a hole: the track's clusters at its start, then zeros.
  fs::resize_file(dir / "S.RWS", kDataSizeChunkAt + 8 + dataBytes);
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, "ulimit -v 262144;");
  EXPECT_EQ(run.ExitStatus, 0);
  TLines expected = {"S.RWS"};
  for (const std::string& line : Listed()) expected.push_back(line);
  EXPECT_EQ(Lines(run.Output), expected);
  EXPECT_EQ(ReadFileBytes(dir / "T.wav"), ReadFileBytes(plainDir / "T.wav"));
}

// Under a limit on address space at which one thread converts every stream, so do the
// workers: what a thread holds is bounded, a thread the system cannot start leaves its
// work to the others, and no allocation that fails ends the run. At the lower limit not
// every worker finds room for its stack.
TEST(LirrupThreads, AnAddressSpaceLimitThatOneThreadMeetsGivesTheSequentialRun) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -v";
  if (kToolsUnderSanitizer) GTEST_SKIP() << "needs a tool without a sanitizer; scripts/test-release.sh runs it";
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 1);  // the cut stream and the track without channels
  for (const char* limit : {"ulimit -v 400000;", "ulimit -v 60000;"}) {
    SCOPED_TRACE(limit);
    TTempDir limitedDir;
    ASSERT_TRUE(WriteStreams(limitedDir));
    TRunResult limited = RunOn(limitedDir, "1", limit);
    ASSERT_EQ(limited.ExitStatus, sequential.ExitStatus);
    ASSERT_EQ(Lines(limited.Output), Lines(sequential.Output));
    ASSERT_EQ(DifferingPaths(limitedDir, sequentialDir), std::vector<std::string>{});
    ExpectTheSequentialRun(sequential, sequentialDir, WriteStreams, 3, limit);
  }
}
