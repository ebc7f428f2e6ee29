// Tracks written by worker threads: the console lines and the WAV files are exactly those of
// the sequential run, over many streams whose outcome depends on their order (one track
// name in two streams or twice in one, the later one winning, and in two cases) and among
// which are streams and tracks that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "lirrup_threads_support.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "under_test.h"

namespace fs = std::filesystem;

TEST(LirrupThreads, WorkersGiveTheSequentialRunsOutputAndFiles) {
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 1);  // the cut stream and the track without channels
  EXPECT_NE(sequential.Output.find("  invalid audio data"), std::string::npos);
  EXPECT_NE(sequential.Output.find("      unsupported track format"), std::string::npos);
  ExpectTheSequentialRun(sequential, sequentialDir, WriteStreams, 1);
}

namespace {

// Output files of two names each: "x.wav" a symbolic link to "y.wav", which is refused
// and left as it is, and "h1.wav" and "h2.wav" one file.
bool MakeAliasedOutputs(const TTempDir& dir) {
  std::error_code error;
  if (!WriteFileBytes(dir / "y.wav", "") || !WriteFileBytes(dir / "h1.wav", "")) return false;
  fs::create_symlink("y.wav", dir / "x.wav", error);
  if (error) return false;
  fs::create_hard_link(dir / "h1.wav", dir / "h2.wav", error);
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
  EXPECT_EQ(sequential.ExitStatus, 1);
  EXPECT_NE(sequential.Output.find("\"x\" (22050 Hz, 2 channels)\n      write error\n"),
            std::string::npos);
  EXPECT_TRUE(fs::is_symlink(sequentialDir / "x.wav"));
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
  if (kUnderMemcheck) GTEST_SKIP() << "memcheck keeps descriptors below the limit for itself";
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteSmallStreams(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  EXPECT_EQ(sequential.Output.find("not accessible"), std::string::npos);
  ASSERT_EQ(Lines(sequential.Output).size(), 100u * 3 + 33);
  // 64 leaves room for 16 threads; 12, after the console, for two. prlimit sets the
  // limit for the tool alone, after the shell has made its redirections.
  for (const char* limit : {"prlimit --nofile=64", "prlimit --nofile=12"}) {
    SCOPED_TRACE(limit);
    ExpectTheSequentialRun(sequential, sequentialDir, WriteSmallStreams, 3, limit);
  }
}

namespace {

// Track names whose last part is empty, or the same in another case, name one file, in a
// stream of more than 1 MiB (its clusters far apart): the slow track first, the later,
// quick one must win.
TRwsStream SameFileStream() {
  TRwsStream stream;
  stream.Tracks = {Track("", 2, 2, 100), Track("music/", 1, 0.2, 200),
                   Track("x\\Same", 2, 1.5, 300), Track("y/SAME", 1, 0.2, 400)};
  for (TRwsTrack& track : stream.Tracks) track.ClusterSize = 8192;
  return stream;
}

bool WriteSameFileStream(const TTempDir& dir) {
  static const std::string file = RwsFile(SameFileStream());
  return WriteFileBytes(dir / "BIG.RWS", file);
}

}  // namespace

TEST(LirrupThreads, TracksOfOneNameAfterTheirFoldersAreWrittenInTrackOrder) {
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteSameFileStream(sequentialDir));
  ASSERT_GT(fs::file_size(sequentialDir / "BIG.RWS"), 1u << 20);
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  // What the later track of each name writes alone, under the first spelling.
  TTempDir aloneDir;
  TRwsStream later, both = SameFileStream();
  later.Tracks = {both.Tracks[1], both.Tracks[3]};
  ASSERT_TRUE(WriteFileBytes(aloneDir / "LATER.RWS", RwsFile(later)));
  EXPECT_EQ(RunOn(aloneDir, "1").ExitStatus, 0);
  std::map<std::string, std::string> written = ContentsOf(sequentialDir);
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(written[".wav"], ReadFileBytes(aloneDir / ".wav"));
  EXPECT_EQ(written["Same.wav"], ReadFileBytes(aloneDir / "SAME.wav"));
  ExpectTheSequentialRun(sequential, sequentialDir, WriteSameFileStream, 5);
}

namespace {

// "x.wav" a dangling symbolic link to a file outside the folder, "y.wav" one to a file
// there; tracks x, y and z.
bool WriteLinkedOutputs(const TTempDir& dir, const TTempDir& outside) {
  std::error_code error;
  fs::create_symlink(outside / "f.wav", dir / "x.wav", error);
  if (error) return false;
  fs::create_symlink(outside / "g.wav", dir / "y.wav", error);
  if (error) return false;
  TRwsStream stream;
  stream.Tracks = {Track("x", 1, 0.5, 100), Track("y", 2, 0.5, 200), Track("z", 1, 0.1, 300)};
  return WriteFileBytes(dir / "S.RWS", RwsFile(stream));
}

}  // namespace

// Output never leaves the folder: a track whose file is a symbolic link, dangling or not,
// is refused and the link left as it is.
TEST(LirrupThreads, ATrackFileThatIsALinkIsRefused) {
  if (kUnderWindows)
    GTEST_SKIP() << "POSIX links, which wine need not show the Windows build as links";
  TTempDir outside, sequentialDir;
  ASSERT_TRUE(WriteFileBytes(outside / "g.wav", "outside"));
  ASSERT_TRUE(WriteLinkedOutputs(sequentialDir, outside));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 1);
  EXPECT_EQ(Lines(sequential.Output),
            (std::vector<std::string>{"S.RWS", "  stream contains 3 track(s):",
                                      "    \"x\" (22050 Hz, 1 channels)", "      write error",
                                      "    \"y\" (22050 Hz, 2 channels)", "      write error",
                                      "    \"z\" (22050 Hz, 1 channels)"}));
  EXPECT_EQ(fs::read_symlink(sequentialDir / "x.wav"), fs::path(outside / "f.wav"));
  EXPECT_EQ(fs::read_symlink(sequentialDir / "y.wav"), fs::path(outside / "g.wav"));
  ExpectTheSequentialRun(
      sequential, sequentialDir,
      [&outside](const TTempDir& dir) { return WriteLinkedOutputs(dir, outside); }, 5);
  // No run made or wrote anything outside.
  EXPECT_EQ(ContentsOf(outside), (std::map<std::string, std::string>{{"g.wav", "outside"}}));
}

namespace {

// Tracks long enough to be written in pieces by several workers at once: stereo, five
// channels (a block of 180 bytes, so that pieces end inside clusters), one whose header
// claims clusters beyond the data (silence), and a second track of the first one's file,
// which must win. A short track between them stays one job.
TRwsStream LongTracksStream() {
  TRwsStream stream;
  stream.Tracks.push_back(Track("long", 2, 26, 100));
  stream.Tracks.push_back(Track("five", 5, 10, 200));
  stream.Tracks.push_back(Track("short", 1, 0.1, 300));
  TRwsTrack beyond = Track("beyond", 1, 8, 400);
  beyond.DataSize = static_cast<uint32_t>(beyond.Data.size() * 7 + 100);
  stream.Tracks.push_back(beyond);
  stream.Tracks.push_back(Track("LONG", 1, 50, 500));
  return stream;
}

bool WriteLongTracksStream(const TTempDir& dir) {
  static const std::string file = RwsFile(LongTracksStream());
  return WriteFileBytes(dir / "LONG.RWS", file);
}

}  // namespace

TEST(LirrupThreads, LongTracksWrittenInPiecesGiveTheSequentialFiles) {
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteLongTracksStream(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  std::map<std::string, std::string> written = ContentsOf(sequentialDir);
  EXPECT_EQ(written.size(), 5u);  // the stream, long (of LONG), five, short, beyond
  ASSERT_GT(written["long.wav"].size(), 44u + (2 << 20));
  EXPECT_EQ(written["long.wav"][22], 1);  // the channels of LONG, the later track
  ExpectTheSequentialRun(sequential, sequentialDir, WriteLongTracksStream, 2);
}

// A limit on the file size inside the first track: every long track fails once, with one
// line after all its pieces, and keeps what the sequential run's writes left.
TEST(LirrupThreads, AFileSizeLimitInsideLongTracksGivesOneMessageEach) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -f";
  if (kUnderMemcheck) GTEST_SKIP() << "the limit would cut memcheck's own log short";
  TTempDir limitedDir;
  ASSERT_TRUE(WriteLongTracksStream(limitedDir));
  const std::string limit = "ulimit -f 2000;";  // in blocks of 512 bytes
  TRunResult limited = RunOn(limitedDir, "1", limit);
  EXPECT_EQ(limited.ExitStatus, 1);
  std::vector<std::string> lines = Lines(limited.Output);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "      write error"), 4);
  EXPECT_EQ(ContentsOf(limitedDir)["five.wav"].size(), 2000u * 512);
  ExpectTheSequentialRun(limited, limitedDir, WriteLongTracksStream, 1, limit);
}

// A file system that fills up inside a long track: the sequential run writes the track up to
// where the room ends; pieces written side by side would take the room in another order,
// so the track's file must come out as that run's all the same.
TEST(LirrupThreads, ALongTrackThatFillsTheFileSystemLeavesTheSequentialFile) {
  if (kUnderWindows) GTEST_SKIP() << "a POSIX mount";
  TRwsStream stream;
  stream.Tracks.push_back(Track("long", 2, 40, 100));
  const std::string file = RwsFile(stream);
  auto prepare = [&file](const TTempDir& dir) {
    return std::system(("mount -t tmpfs -o size=2m tmpfs '" + dir.Path + "' 2>/dev/null")
                           .c_str()) == 0 &&
           WriteFileBytes(dir / "LONG.RWS", file);
  };
  auto finish = [](const TTempDir& dir) {
    (void)std::system(("umount '" + dir.Path + "'").c_str());
  };
  TTempDir sequentialDir;
  if (!prepare(sequentialDir)) GTEST_SKIP() << "this test may not mount";
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 1);
  EXPECT_NE(sequential.Output.find("      write error"), std::string::npos);
  uint64_t size = ContentsOf(sequentialDir)["long.wav"].size();
  EXPECT_GT(size, 44u);
  EXPECT_LT(size, 44 + 40u * 22050 * 4);
  for (const char* threads : {"2", "8", "16"}) {
    for (int k = 0; k < 3; ++k) {
      TTempDir dir;
      ASSERT_TRUE(prepare(dir));
      TRunResult run = RunOn(dir, threads);
      EXPECT_EQ(run.ExitStatus, sequential.ExitStatus) << threads << " threads";
      EXPECT_EQ(Lines(run.Output), Lines(sequential.Output)) << threads << " threads";
      EXPECT_EQ(DifferingPaths(dir, sequentialDir), std::vector<std::string>{})
          << threads << " threads";
      finish(dir);
    }
  }
  finish(sequentialDir);
}

namespace {

// A stereo track of `seconds` seconds, one encoded second repeated (cheap to make; every block decodes on its own).
TRwsTrack LongTrack(const std::string& name, int seconds) {
  TRwsTrack track = Track(name, 2, 1, 100 + seconds);
  std::string second = track.Data;
  track.Data.clear();
  for (int s = 0; s < seconds; ++s) track.Data += second;
  return track;
}

// More long tracks in one stream than a low open-file limit leaves outputs for, the last
// one short: its pieces end while the long ones before it are still being written.
bool WriteManyLongTracksStream(const TTempDir& dir) {
  static const std::string file = [] {
    TRwsStream stream;
    for (int t = 0; t < 8; ++t) stream.Tracks.push_back(LongTrack("long" + std::to_string(t), 48));
    stream.Tracks.push_back(LongTrack("short", 36));
    return RwsFile(stream);
  }();
  return WriteFileBytes(dir / "MANY.RWS", file);
}

}  // namespace

TEST(LirrupThreads, ALowOpenFileLimitLeavesEveryLongTrackWritable) {
  if (kUnderWindows) GTEST_SKIP() << "needs ulimit -n";
  if (kUnderMemcheck) GTEST_SKIP() << "memcheck keeps descriptors below the limit for itself";
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteManyLongTracksStream(sequentialDir));
  TRunResult sequential = RunOn(sequentialDir, "1");
  EXPECT_EQ(sequential.ExitStatus, 0);
  EXPECT_EQ(sequential.Output.find("error"), std::string::npos);
  // 12 leaves room for two workers after the console, the stream and the listings.
  ExpectTheSequentialRun(sequential, sequentialDir, WriteManyLongTracksStream, 1,
                         "prlimit --nofile=12");
}
