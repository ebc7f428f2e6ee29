/*
 * Runs the tool over one fixed set of streams at several thread counts and expects what a
 * sequential run gave: the same exit status, output lines and files. The caller makes that
 * sequential run first and passes a prepare function that fills each new directory with the same
 * input. The streams are built on first use and shared by later calls.
 */
#include "lirrup_threads_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "test_signal.h"

TRwsTrack Track(const std::string& name, uint8_t channels, double seconds, double from) {
  TRwsTrack track;
  track.Name = name;
  track.Channels = channels;
  // 20 blocks of 36 bytes a channel, so 1440 bytes for stereo; with 0 channels the cluster size is
  // 0 too.
  track.ClusterDataSize = 36 * channels * 20;
  track.Data = EncodeAdpcmBlocks(SineSweep(22050, seconds, from, 4000, 0.6, channels), channels);
  return track;
}

TRunResult RunOn(const TTempDir& dir, const std::string& threads,
                 const std::string& shellPrefix) {
  // Exported, so the setting also reaches a tool started through a command in shellPrefix.
  return RunTool(LIRRUP_UNDER_TEST, {"*.RWS"}, dir.Path,
                 "export LIRRUP_THREADS=" + threads + "; " + shellPrefix);
}

void ExpectTheSequentialRun(const TRunResult& sequential, const TTempDir& sequentialDir,
                            const std::function<bool(const TTempDir&)>& prepare, int repeats,
                            const std::string& shellPrefix) {
  for (const char* threads : {"2", "8", "16"}) {
    for (int k = 0; k < repeats; ++k) {
      // A new directory for each run, so a file left by an earlier one cannot stand in for a
      // missing one.
      TTempDir dir;
      ASSERT_TRUE(prepare(dir));
      TRunResult run = RunOn(dir, threads, shellPrefix);
      EXPECT_EQ(run.ExitStatus, sequential.ExitStatus) << threads << " threads";
      EXPECT_EQ(Lines(run.Output), Lines(sequential.Output)) << threads << " threads";
      EXPECT_EQ(DifferingPaths(dir, sequentialDir), std::vector<std::string>{})
          << threads << " threads";
    }
  }
}

namespace {

// The streams' bytes, made once: encoding them takes longer than a run of the tool.
const std::vector<std::string>& Streams() {
  static const std::vector<std::string> streams = [] {
    std::vector<std::string> files;
    for (int s = 0; s < 20; ++s) {
      TRwsStream stream;
      std::string own = "s" + std::to_string(s) + "_";
      // For s = 7: 2 channels, 0.05 + 3 * 0.2 = 0.65 seconds, sweeping from 107.
      stream.Tracks.push_back(Track(own + "a", 1 + s % 2, 0.05 + s % 4 * 0.2, 100 + s));
      // Names written twice, the slow track first: the later, quick one must win.
      if (s == 3 || s == 4) stream.Tracks.push_back(Track("shared", 2, s == 3 ? 90 : 0.05, 200));
      // The names differ only in case and so share one output file.
      if (s == 12 || s == 13)
        stream.Tracks.push_back(Track(s == 12 ? "Loud" : "LOUD", 1, s == 12 ? 8 : 0.05, 300));
      if (s == 15) {
        // Here both writers of the name sit in one stream, not in two neighbouring ones.
        stream.Tracks.push_back(Track("twice", 2, 90, 400));
        stream.Tracks.push_back(Track("twice", 1, 0.05, 500));
      }
      if (s == 7) stream.Tracks.push_back(Track(own + "none", 0, 0.01, 1));
      std::string file = RwsFile(stream);
      if (s == 11) file = file.substr(0, file.size() - 40);  // data chunk cut short
      files.push_back(std::move(file));
    }
    return files;
  }();
  return streams;
}

}  // namespace

bool WriteStreams(const TTempDir& dir) {
  for (unsigned s = 0; s < Streams().size(); ++s) {
    char name[16];
    // Two digits make the names sort in stream order, S03 before S12.
    snprintf(name, sizeof name, "S%02u.RWS", s % 100);
    if (!WriteFileBytes(dir / name, Streams()[s])) return false;
  }
  return true;
}
