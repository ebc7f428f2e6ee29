// Tracks cut out of the data payload and written as WAV files: the header and every
// sample in place, clusters of several tracks taking turns, blocks outside the payload
// as silence, and the failures of one track that leave the others alone.
//
// Most fixtures are made of constant blocks (every sample of a channel the block's header
// value), so the expected samples say plainly which block landed where.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "pcm_wav_reader.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "under_test.h"

namespace {

namespace fs = std::filesystem;

const char kUnsupported[] = "      unsupported track format";
const char kWriteError[] = "      write error";

// Channel c of block b of a track holds Marker(base, b, c).
int16_t Marker(int base, size_t b, unsigned c) {
  return static_cast<int16_t>(base + 10 * static_cast<int>(b) + static_cast<int>(c));
}

std::string MarkerBlocks(int base, size_t count, unsigned channels) {
  std::string blocks;
  for (size_t b = 0; b < count; ++b) {
    std::vector<int16_t> values;
    for (unsigned c = 0; c < channels; ++c) values.push_back(Marker(base, b, c));
    blocks += ConstantAdpcmBlock(values);
  }
  return blocks;
}

// The samples of marker blocks first to last - 1, each 64 frames.
void AppendMarkers(std::vector<int16_t>& out, int base, size_t first, size_t last,
                   unsigned channels) {
  for (size_t b = first; b < last; ++b)
    for (unsigned s = 0; s < 64; ++s)
      for (unsigned c = 0; c < channels; ++c) out.push_back(Marker(base, b, c));
}

void AppendSilence(std::vector<int16_t>& out, size_t blocks, unsigned channels) {
  out.insert(out.end(), blocks * 64 * channels, 0);
}

TRwsTrack Track(const std::string& name, unsigned channels, uint32_t sampleRate,
                uint32_t clusterDataSize, const std::string& data) {
  TRwsTrack track;
  track.Name = name;
  track.Channels = static_cast<uint8_t>(channels);
  track.SampleRate = sampleRate;
  track.ClusterDataSize = clusterDataSize;
  track.Data = data;
  return track;
}

TRunResult Convert(const TTempDir& dir, const std::string& stream) {
  EXPECT_TRUE(WriteFileBytes(dir / "S.RWS", stream));
  return RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
}

// What converting S.RWS prints: its header line, the count of its tracks, then `below`.
std::vector<std::string> StreamLines(unsigned tracks, const std::vector<std::string>& below) {
  std::vector<std::string> lines = {"S.RWS"};
  lines.push_back("  stream contains " + std::to_string(tracks) + " track(s):");
  lines.insert(lines.end(), below.begin(), below.end());
  return lines;
}

std::string TrackLine(const std::string& name, uint32_t rate, unsigned channels) {
  return "    \"" + name + "\" (" + std::to_string(rate) + " Hz, " + std::to_string(channels) +
         " channels)";
}

// Checks every header field of a written WAV against its samples.
void ExpectWav(const std::string& path, unsigned channels, uint32_t rate,
               const std::vector<int16_t>& samples) {
  SCOPED_TRACE(path);
  std::string bytes = ReadFileBytes(path);
  TPcmWav wav;
  ASSERT_TRUE(ReadPcmWav(bytes, wav));
  EXPECT_EQ(bytes.size(), 44 + 2 * samples.size());
  EXPECT_EQ(wav.RiffSize, 36 + 2 * samples.size());
  EXPECT_EQ(wav.DataSize, 2 * samples.size());
  EXPECT_EQ(wav.FormatTag, 1);
  EXPECT_EQ(wav.Channels, channels);
  EXPECT_EQ(wav.SampleRate, rate);
  EXPECT_EQ(wav.ByteRate, rate * channels * 2);
  EXPECT_EQ(wav.BlockAlign, channels * 2);
  EXPECT_EQ(wav.BitsPerSample, 16);
  EXPECT_EQ(wav.Samples, samples);
}

TEST(LirrupTracks, WritesMonoExampleOf6444Bytes) {
  TTempDir dir;
  // Clusters of 20 blocks, 50 blocks of data: two full clusters and 10 blocks.
  TRwsStream stream;
  stream.Tracks = {Track("Example", 1, 22050, 36 * 20, MarkerBlocks(0, 50, 1))};
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output), StreamLines(1, {TrackLine("Example", 22050, 1)}));
  EXPECT_EQ(fs::file_size(dir / "Example.wav"), 6444u);
  std::vector<int16_t> samples;
  AppendMarkers(samples, 0, 0, 50, 1);
  ExpectWav(dir / "Example.wav", 1, 22050, samples);
}

TEST(LirrupTracks, CutsTracksOfDifferentLayoutsOutOfTheirTurns) {
  TTempDir dir;
  std::vector<TRwsTrack> tracks = {
      // 3 full clusters of 7 blocks and 2 blocks more.
      Track("Intro", 2, 44100, 72 * 7, MarkerBlocks(1000, 23, 2)),
      // Exactly 2 full clusters: nothing after them.
      Track("Mono", 1, 22050, 36 * 20, MarkerBlocks(2000, 40, 1)),
      // 2 full clusters of 4 blocks, then 1 block and part of another, never decoded.
      Track("Five", 5, 32000, 180 * 4, MarkerBlocks(3000, 9, 5) + std::string(100, '\x11')),
  };
  for (TRwsTrack& track : tracks) track.ClusterSize = 800;
  TRwsStream stream;
  stream.Tracks = tracks;
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output),
            StreamLines(3, {TrackLine("Intro", 44100, 2), TrackLine("Mono", 22050, 1),
                            TrackLine("Five", 32000, 5)}));
  std::vector<int16_t> intro, mono, five;
  AppendMarkers(intro, 1000, 0, 23, 2);
  AppendMarkers(mono, 2000, 0, 40, 1);
  AppendMarkers(five, 3000, 0, 9, 5);
  ExpectWav(dir / "Intro.wav", 2, 44100, intro);
  ExpectWav(dir / "Mono.wav", 1, 22050, mono);
  ExpectWav(dir / "Five.wav", 5, 32000, five);
}

TEST(LirrupTracks, DataUnderOneBlockGivesAnEmptyWav) {
  TTempDir dir;
  TRwsStream stream;
  stream.Tracks = {Track("Tiny", 1, 22050, 36 * 20, std::string(35, '\x22'))};
  Convert(dir, RwsFile(stream));
  ExpectWav(dir / "Tiny.wav", 1, 22050, {});
}

TEST(LirrupTracks, WritesSilenceForBlocksBeyondATruncatedPayload) {
  TTempDir dir;
  TRwsStream stream;
  stream.Tracks = {Track("Cut", 1, 22050, 36 * 20, MarkerBlocks(0, 50, 1))};
  // Clusters at 0, 720 and 1440. Keep cluster 0, 10 blocks of cluster 1 and 10 bytes of
  // its 11th block; the last cluster starts beyond the end.
  std::string data = AudioDataPayload(stream).substr(0, 720 + 360 + 10);
  TRunResult run = Convert(dir, RwsFile(stream, AudioHeaderPayload(stream), data));
  EXPECT_EQ(Lines(run.Output), StreamLines(1, {TrackLine("Cut", 22050, 1)}));
  std::vector<int16_t> samples;
  AppendMarkers(samples, 0, 0, 30, 1);
  AppendSilence(samples, 20, 1);
  ExpectWav(dir / "Cut.wav", 1, 22050, samples);
}

TEST(LirrupTracks, ClusterPositionsDoNotWrapAround) {
  TTempDir dir;
  // Two tracks whose clusters are 2 * 0xFFFFFFFF bytes apart: every second cluster lies
  // far beyond the payload. Taken modulo 2^32 the stride would be -2 and land inside it.
  TRwsTrack first = Track("First", 1, 22050, 36, MarkerBlocks(100, 1, 1));
  first.ClusterSize = 0xFFFFFFFF;
  first.FirstClusterOffset = 2;
  first.DataSize = 72;
  TRwsTrack second = Track("Second", 1, 22050, 36, MarkerBlocks(200, 1, 1));
  second.ClusterSize = 0xFFFFFFFF;
  second.FirstClusterOffset = 38;
  second.DataSize = 72;
  TRwsStream stream;
  stream.Tracks = {first, second};
  Convert(dir, RwsFile(stream));
  std::vector<int16_t> one, two;
  AppendMarkers(one, 100, 0, 1, 1);
  AppendSilence(one, 1, 1);
  AppendMarkers(two, 200, 0, 1, 1);
  AppendSilence(two, 1, 1);
  ExpectWav(dir / "First.wav", 1, 22050, one);
  ExpectWav(dir / "Second.wav", 1, 22050, two);
}

TEST(LirrupTracks, ClaimedSizesBeyondThePayloadFinishWithSilence) {
  TTempDir dir;
  // Four billion clusters too small for a block, all at the same place: no samples at
  // all, and no waiting (walking them one by one takes minutes).
  TRwsTrack crumbs = Track("Crumbs", 1, 22050, 1, "x");
  crumbs.DataSize = 0xFFFFFFFF;
  crumbs.ClusterSize = 0;
  // One cluster of 20000 blocks claimed, 3 present: those decoded, the rest silent.
  TRwsTrack vast = Track("Vast", 1, 22050, 36 * 20000, MarkerBlocks(0, 3, 1));
  vast.DataSize = 36 * 20000;
  vast.ClusterSize = 36 * 3;
  TRwsStream stream;
  stream.Tracks = {crumbs, vast};
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, "timeout 20");
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output),
            StreamLines(2, {TrackLine("Crumbs", 22050, 1), TrackLine("Vast", 22050, 1)}));
  ExpectWav(dir / "Crumbs.wav", 1, 22050, {});
  std::vector<int16_t> samples;
  AppendMarkers(samples, 0, 0, 3, 1);
  AppendSilence(samples, 20000 - 3, 1);
  ExpectWav(dir / "Vast.wav", 1, 22050, samples);
}

TEST(LirrupTracks, SecondTrackOfTheSameNameOverwritesTheFirst) {
  TTempDir dir;
  TRwsStream stream;
  stream.Tracks = {Track("Same", 1, 22050, 36 * 4, MarkerBlocks(100, 9, 1)),
                   Track("Same", 2, 44100, 72 * 4, MarkerBlocks(200, 5, 2))};
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output),
            StreamLines(2, {TrackLine("Same", 22050, 1), TrackLine("Same", 44100, 2)}));
  std::vector<int16_t> samples;
  AppendMarkers(samples, 200, 0, 5, 2);
  ExpectWav(dir / "Same.wav", 2, 44100, samples);
}

// Track names are Windows-1252: printed and written in the system's form (UTF-8 on POSIX),
// and a name that differs from an existing file only in case writes into that file, as on
// Windows.
TEST(LirrupTracks, NamesFilesAsWindowsDoes) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "theme.WAV", "an older file"));
  TRwsStream stream;
  stream.Tracks = {Track("Intro", 1, 22050, 36, MarkerBlocks(10, 1, 1)),
                   Track("INTRO", 1, 22050, 36, MarkerBlocks(20, 1, 1)),
                   Track("Caf\xE9 \x80", 1, 22050, 36, MarkerBlocks(30, 1, 1)),
                   Track("Theme", 1, 22050, 36, MarkerBlocks(40, 1, 1))};
  TRunResult run = Convert(dir, RwsFile(stream));
  const std::string cafe = kUnderWindows ? "Caf\xE9 \x80" : "Caf\xC3\xA9 \xE2\x82\xAC";
  EXPECT_EQ(Lines(run.Output),
            StreamLines(4, {TrackLine("Intro", 22050, 1), TrackLine("INTRO", 22050, 1),
                            TrackLine(cafe, 22050, 1), TrackLine("Theme", 22050, 1)}));
  std::vector<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Caf\xC3\xA9 \xE2\x82\xAC.wav", "Intro.wav",
                                               "S.RWS", "theme.WAV"}));
  std::vector<int16_t> samples;
  AppendMarkers(samples, 20, 0, 1, 1);
  ExpectWav(dir / "Intro.wav", 1, 22050, samples);
  samples.clear();
  AppendMarkers(samples, 40, 0, 1, 1);
  ExpectWav(dir / "theme.WAV", 1, 22050, samples);
}

TEST(LirrupTracks, WritesEveryFileIntoTheCurrentDirectory) {
  TTempDir dir;
  fs::create_directory(dir / "work");
  TRwsStream stream;
  stream.Tracks = {Track("music/Intro", 1, 22050, 36, MarkerBlocks(10, 1, 1)),
                   Track("a\\b\\Deep", 1, 22050, 36, MarkerBlocks(20, 1, 1)),
                   Track("../Up", 1, 22050, 36, MarkerBlocks(30, 1, 1)),
                   Track("c:Drive", 1, 22050, 36, MarkerBlocks(40, 1, 1))};
  ASSERT_TRUE(WriteFileBytes(dir / "work/S.RWS", RwsFile(stream)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir / "work");
  EXPECT_EQ(Lines(run.Output),
            StreamLines(4, {TrackLine("music/Intro", 22050, 1),
                            TrackLine("a\\b\\Deep", 22050, 1), TrackLine("../Up", 22050, 1),
                            TrackLine("c:Drive", 22050, 1)}));
  // On Windows the drive colon ends a directory part as well; on POSIX it is an ordinary
  // character.
  const char* drive = kUnderWindows ? "Drive.wav" : "c:Drive.wav";
  std::vector<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "work"))
    if (entry.path().extension() == ".wav")
      written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  std::vector<std::string> expected = {"Deep.wav", "Intro.wav", "Up.wav", drive};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(fs::exists(dir / "Up.wav"));
}

// A track name no Windows file name can hold is refused on every system, so both write
// the same files; a trailing dot or space before ".wav" is part of the name.
TEST(LirrupTracks, RefusesNamesNoWindowsFileCanHold) {
  TTempDir dir;
  const std::vector<std::string> refused = {"a?b", "c<d>", "e|f", "g\"h", "k*", "tab\tx", "\x1F"};
  TRwsStream stream;
  std::vector<std::string> expected;
  for (const std::string& name : refused) {
    stream.Tracks.push_back(Track(name, 1, 22050, 36, MarkerBlocks(10, 1, 1)));
    expected.push_back(TrackLine(name, 22050, 1));
    expected.push_back(kWriteError);
  }
  stream.Tracks.push_back(Track("Dot. ", 1, 22050, 36, MarkerBlocks(10, 1, 1)));
  expected.push_back(TrackLine("Dot. ", 22050, 1));
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output), StreamLines(refused.size() + 1, expected));
  std::vector<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Dot. .wav", "S.RWS"}));
}

TEST(LirrupTracks, SkipsTracksItCannotConvert) {
  TTempDir dir;
  TRwsTrack noChannels = Track("NoChannels", 0, 22050, 36, MarkerBlocks(0, 2, 1));
  TRwsTrack noClusterData = Track("NoClusterData", 1, 22050, 0, "");
  noClusterData.ClusterSize = 36;
  noClusterData.DataSize = 3600;
  // 36 + 33554432 * 128 bytes does not fit the 32-bit size fields of a WAV header.
  TRwsTrack tooLong = Track("TooLong", 1, 22050, 36, MarkerBlocks(0, 1, 1));
  tooLong.DataSize = 36 * 33554432u;
  TRwsTrack fine = Track("Fine", 1, 22050, 36, MarkerBlocks(50, 2, 1));
  TRwsStream stream;
  stream.Tracks = {noChannels, noClusterData, tooLong, fine};
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output),
            StreamLines(4, {TrackLine("NoChannels", 22050, 0), kUnsupported,
                            TrackLine("NoClusterData", 22050, 1), kUnsupported,
                            TrackLine("TooLong", 22050, 1), kUnsupported,
                            TrackLine("Fine", 22050, 1)}));
  EXPECT_FALSE(fs::exists(dir / "NoChannels.wav"));
  EXPECT_FALSE(fs::exists(dir / "NoClusterData.wav"));
  EXPECT_FALSE(fs::exists(dir / "TooLong.wav"));
  std::vector<int16_t> samples;
  AppendMarkers(samples, 50, 0, 2, 1);
  ExpectWav(dir / "Fine.wav", 1, 22050, samples);
}

// A track is written to a regular file only: the open neither waits for a FIFO's reader
// nor sends the samples to a device.
TEST(LirrupTracks, RefusesOutputsThatAreNoRegularFile) {
  TTempDir dir;
  fs::create_symlink("/dev/full", dir / "Full.wav");
  fs::create_symlink("/dev/null", dir / "Null.wav");
  std::vector<std::string> refused = {"Full", "Null"};
  if (!kUnderWindows) {
    ASSERT_EQ(mkfifo((dir / "Fifo.wav").c_str(), 0666), 0);
    refused.push_back("Fifo");
  }
  TRwsStream stream;
  std::vector<std::string> below;
  for (const std::string& name : refused) {
    stream.Tracks.push_back(Track(name, 1, 22050, 36 * 2, MarkerBlocks(0, 7, 1)));
    below.push_back(TrackLine(name, 22050, 1));
    below.push_back(kWriteError);
  }
  stream.Tracks.push_back(Track("After", 1, 22050, 36 * 2, MarkerBlocks(100, 3, 1)));
  below.push_back(TrackLine("After", 22050, 1));
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, "timeout 20");
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Lines(run.Output), StreamLines(static_cast<unsigned>(refused.size() + 1), below));
  std::vector<int16_t> samples;
  AppendMarkers(samples, 100, 0, 3, 1);
  ExpectWav(dir / "After.wav", 1, 22050, samples);
}

TEST(LirrupTracks, ReportsAnOutputThatCannotBeCreated) {
  TTempDir dir;
  fs::create_directory(dir / "Taken.wav");
  TRwsStream stream;
  stream.Tracks = {Track("Taken", 1, 22050, 36, MarkerBlocks(0, 2, 1)),
                   Track("Free", 1, 22050, 36, MarkerBlocks(100, 2, 1))};
  TRunResult run = Convert(dir, RwsFile(stream));
  EXPECT_EQ(Lines(run.Output), StreamLines(2, {TrackLine("Taken", 22050, 1), kWriteError,
                                               TrackLine("Free", 22050, 1)}));
  EXPECT_TRUE(fs::is_directory(dir / "Taken.wav"));
  EXPECT_TRUE(fs::exists(dir / "Free.wav"));
}

TEST(LirrupTracks, NeverOverwritesTheStreamItReads) {
  TTempDir dir;
  TRwsStream stream;
  stream.Tracks = {Track("Self", 1, 22050, 36, MarkerBlocks(0, 2, 1))};
  const std::string bytes = RwsFile(stream);
  ASSERT_TRUE(WriteFileBytes(dir / "Self.wav", bytes));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"Self.wav"}, dir.Path);
  EXPECT_EQ(Lines(run.Output),
            (std::vector<std::string>{"Self.wav", "  stream contains 1 track(s):",
                                      TrackLine("Self", 22050, 1), kWriteError}));
  EXPECT_EQ(ReadFileBytes(dir / "Self.wav"), bytes);
}

}  // namespace
