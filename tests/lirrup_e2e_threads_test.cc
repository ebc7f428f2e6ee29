// Tracks written by worker threads: the console lines and the WAV files are exactly those of
// the sequential run, over many streams whose outcome depends on their order (one track
// name in two streams or twice in one, the later one winning, and in two cases) and among
// which are streams and tracks that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "test_signal.h"
#include "under_test.h"

namespace {

TRwsTrack Track(const std::string& name, uint8_t channels, double seconds, double from) {
  TRwsTrack track;
  track.Name = name;
  track.Channels = channels;
  track.ClusterDataSize = 36 * channels * 20;
  track.Data = EncodeAdpcmBlocks(SineSweep(22050, seconds, from, 4000, 0.6, channels), channels);
  return track;
}

// Runs Lirrup over "*.RWS" in `dir` on `threads` threads, after `shellPrefix`.
TRunResult RunOn(const TTempDir& dir, const std::string& threads,
                 const std::string& shellPrefix = "") {
  return RunTool(LIRRUP_UNDER_TEST, {"*.RWS"}, dir.Path,
                 "export LIRRUP_THREADS=" + threads + "; " + shellPrefix);
}

// Runs Lirrup `repeats` times on each of 2, 8 and 16 threads (after `shellPrefix`), each
// time in a fresh directory that `prepare` fills, and expects the lines and the tree of
// the sequential run in `sequentialDir`, byte for byte.
void ExpectTheSequentialRun(const TRunResult& sequential, const TTempDir& sequentialDir,
                            const std::function<bool(const TTempDir&)>& prepare, int repeats,
                            const std::string& shellPrefix = "") {
  for (const char* threads : {"2", "8", "16"}) {
    for (int k = 0; k < repeats; ++k) {
      TTempDir dir;
      ASSERT_TRUE(prepare(dir));
      TRunResult run = RunOn(dir, threads, shellPrefix);
      EXPECT_EQ(run.ExitStatus, 0) << threads << " threads";
      EXPECT_EQ(Lines(run.Output), Lines(sequential.Output)) << threads << " threads";
      EXPECT_EQ(DifferingPaths(dir, sequentialDir), std::vector<std::string>{})
          << threads << " threads";
    }
  }
}

// Stream files S00.RWS to S19.RWS.
bool WriteStreams(const TTempDir& dir) {
  for (int s = 0; s < 20; ++s) {
    TRwsStream stream;
    std::string own = "s" + std::to_string(s) + "_";
    stream.Tracks.push_back(Track(own + "a", 1 + s % 2, 0.05 + s % 4 * 0.2, 100 + s));
    // Names written twice, the slow track first: the later, quick one must win.
    if (s == 3 || s == 4) stream.Tracks.push_back(Track("shared", 2, s == 3 ? 90 : 0.05, 200));
    if (s == 12 || s == 13)
      stream.Tracks.push_back(Track(s == 12 ? "Loud" : "LOUD", 1, s == 12 ? 8 : 0.05, 300));
    if (s == 15) {
      stream.Tracks.push_back(Track("twice", 2, 90, 400));
      stream.Tracks.push_back(Track("twice", 1, 0.05, 500));
    }
    if (s == 7) stream.Tracks.push_back(Track(own + "none", 0, 0.01, 1));
    std::string file = RwsFile(stream);
    if (s == 11) file = file.substr(0, file.size() - 40);  // data chunk cut short
    char name[16];
    snprintf(name, sizeof name, "S%02d.RWS", s);
    if (!WriteFileBytes(dir / name, file)) return false;
  }
  return true;
}

}  // namespace

TEST(LirrupThreads, WorkersGiveTheSequentialRunsOutputAndFiles) {
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  EXPECT_NE(sequential.Output.find("  invalid audio data"), std::string::npos);
  EXPECT_NE(sequential.Output.find("      unsupported track format"), std::string::npos);
  ExpectTheSequentialRun(sequential, sequentialDir, WriteStreams, 1);
}

namespace {

// Output files of two names each: "x.wav" a symbolic link to "y.wav", "h1.wav" and
// "h2.wav" one file.
bool MakeAliasedOutputs(const TTempDir& dir) {
  std::error_code error;
  if (!WriteFileBytes(dir / "y.wav", "") || !WriteFileBytes(dir / "h1.wav", "")) return false;
  std::filesystem::create_symlink("y.wav", dir / "x.wav", error);
  if (error) return false;
  std::filesystem::create_hard_link(dir / "h1.wav", dir / "h2.wav", error);
  return !error;
}

// Streams S00.RWS to S11.RWS of one track each, the names of each pair in turn, the
// earlier tracks the longer ones, which workers would finish last.
bool WriteAliasedStreams(const TTempDir& dir) {
  const char* const aliases[] = {"x", "y", "h1", "h2"};
  for (int s = 0; s < 12; ++s) {
    TRwsStream stream;
    stream.Tracks.push_back(Track(aliases[s % 4], 2, 0.05 + (11 - s) * 0.4, 100 + s));
    char name[16];
    snprintf(name, sizeof name, "S%02d.RWS", s);
    if (!WriteFileBytes(dir / name, RwsFile(stream))) return false;
  }
  return true;
}

}  // namespace

TEST(LirrupThreads, TracksOfNamesThatReachOneFileAreWrittenInTrackOrder) {
  if (kUnderWindows)
    GTEST_SKIP() << "POSIX links, which wine need not show the Windows build as links";
  TTempDir sequentialDir;
  ASSERT_TRUE(MakeAliasedOutputs(sequentialDir) && WriteAliasedStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  // The last track of each pair wins: the file holds what its stream alone writes.
  TTempDir aloneDir;
  ASSERT_TRUE(WriteAliasedStreams(aloneDir));
  EXPECT_EQ(RunTool(LIRRUP_UNDER_TEST, {"S09.RWS"}, aloneDir.Path).ExitStatus, 0);
  EXPECT_EQ(RunTool(LIRRUP_UNDER_TEST, {"S11.RWS"}, aloneDir.Path).ExitStatus, 0);
  std::map<std::string, std::string> alone = ContentsOf(aloneDir);
  ASSERT_EQ(alone.count("y.wav") + alone.count("h2.wav"), 2u);
  std::map<std::string, std::string> written = ContentsOf(sequentialDir);
  EXPECT_EQ(written["y.wav"], alone["y.wav"]);
  EXPECT_EQ(written["h1.wav"], alone["h2.wav"]);
  EXPECT_EQ(written["h2.wav"], alone["h2.wav"]);

  ExpectTheSequentialRun(
      sequential, sequentialDir,
      [](const TTempDir& dir) { return MakeAliasedOutputs(dir) && WriteAliasedStreams(dir); },
      1);
}

namespace {

// 100 small streams of one or two tracks each, SMALL000.RWS to SMALL099.RWS.
bool WriteSmallStreams(const TTempDir& dir) {
  for (int s = 0; s < 100; ++s) {
    TRwsStream stream;
    for (int t = 0; t < 1 + s % 3 / 2; ++t)
      stream.Tracks.push_back(Track("small" + std::to_string(s) + "_" + std::to_string(t),
                                    1 + (s + t) % 2, 0.02, 100 + s));
    char name[16];
    snprintf(name, sizeof name, "SMALL%03d.RWS", s);
    if (!WriteFileBytes(dir / name, RwsFile(stream))) return false;
  }
  return true;
}

}  // namespace

// Jobs hold at most one stream file and one output per worker, and a limit on open files
// too low for the threads makes fewer of them: no stream goes unread.
TEST(LirrupThreads, ALowOpenFileLimitLeavesEveryStreamReadable) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -n";
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteSmallStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  EXPECT_EQ(sequential.Output.find("not accessible"), std::string::npos);
  ASSERT_EQ(Lines(sequential.Output).size(), 100u * 3 + 33);
  // 64 leaves room for 16 threads; 12, after the console, for three. prlimit sets the
  // limit for the tool alone, after the shell has made its redirections.
  for (const char* limit : {"prlimit --nofile=64", "prlimit --nofile=12"}) {
    SCOPED_TRACE(limit);
    ExpectTheSequentialRun(sequential, sequentialDir, WriteSmallStreams, 3, limit);
  }
}
