// The converter's command line and chunk sequence: every message in its place, the walk
// going on after a bad file, nothing written for a file that fails, several masks, help
// and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "under_test.h"

namespace {

namespace fs = std::filesystem;

// Builds the smallest stream the tests here convert: one track of two blocks, the first constant
// at 100 and the second at -100. Rate, channel count and cluster layout are left at the defaults
// of TRwsTrack, and the expected "(22050 Hz, 1 channels)" lines rest on those defaults, so
// changing them there breaks the lists here. The name decides the output file: "T" becomes T.wav.
TRwsStream OneTrack(const std::string& name = "T") {
  TRwsTrack track;
  track.Name = name;
  track.Data = ConstantAdpcmBlock({100}) + ConstantAdpcmBlock({-100});
  TRwsStream stream;
  stream.Tracks = {track};
  return stream;
}

// Looks at the top folder only, so a stream such as in/X.wav is not counted, while a directory
// whose name ends in .wav would be. The order of a directory_iterator is unspecified, so callers
// that expect more than one name sort the result first.
std::vector<std::string> WavFiles(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    if (entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
  return names;
}

// The whole output for OneTrack() stored as S.RWS. It fits only that file name and the default
// track name.
const std::vector<std::string> kConverted = {"S.RWS", "  stream contains 1 track(s):",
                                             "    \"T\" (22050 Hz, 1 channels)"};

// One damaged file and its outcome. File is a std::string because the bytes are binary and may
// hold zeros; Case only labels a failed check.
struct TStreamRow {
  const char* Case;
  std::string File;
  const char* Message;  // the one line under the file's header line
};

// Changes a copy of the stream before it is serialized, so each row starts from an undamaged one.
// The plain function pointer accepts only lambdas without captures.
std::string With(TRwsStream stream, void (*change)(TRwsStream&)) {
  change(stream);
  return RwsFile(stream);
}

// The rows follow the order in which a file is read: outer chunk header, second chunk header,
// header payload, third chunk header, data payload. A chunk header takes 12 bytes, so 11 and 23
// bytes each stop one byte short of a complete one, while 12 bytes pass the first check and fail
// at the next chunk.
TEST(LirrupStream, ReportsTheFirstThingWrongInEachFile) {
  const std::string good = RwsFile(OneTrack());
  // The offsets must come from the same stream as the bytes in good, or the cuts below would land
  // in other places.
  const TRwsOffsets at = RwsOffsets(OneTrack());
  const TStreamRow rows[] = {
      {"empty file", "", "  not a valid or supported RWS file"},
      {"11 bytes", good.substr(0, 11), "  not a valid or supported RWS file"},
      {"first stamp wrong",
       With(OneTrack(), [](TRwsStream& s) { s.Outer.Stamp = 0x1803FFFE; }),
       "  not a valid or supported RWS file"},
      {"first chunk a header chunk",
       With(OneTrack(), [](TRwsStream& s) { s.Outer.Type = kRwsHeaderChunk; }),
       "  not a Dravel audio stream"},
      {"ends after the outer chunk header", good.substr(0, 12), "  could not read next chunk"},
      {"second chunk header cut", good.substr(0, 23), "  could not read next chunk"},
      {"second stamp wrong", With(OneTrack(), [](TRwsStream& s) { s.Header.Stamp = 0; }),
       "  could not read next chunk"},
      {"second chunk a data chunk",
       With(OneTrack(), [](TRwsStream& s) { s.Header.Type = kRwsDataChunk; }),
       "  audio header expected"},
      {"header payload cut", good.substr(0, at.HeaderPayload + 50), "  invalid audio header"},
      {"header size beyond the file",
       With(OneTrack(), [](TRwsStream& s) { s.Header.Size = 0xFFFFFFFF; }),
       "  invalid audio header"},
      {"header rejected",
       With(OneTrack(), [](TRwsStream& s) { s.TrackCount = 0xFFFFFFFF; }),
       "  invalid audio header"},
      {"ends after the header payload", good.substr(0, at.DataChunk),
       "  could not read next chunk"},
      {"third stamp wrong", With(OneTrack(), [](TRwsStream& s) { s.Data.Stamp = 0x0803FFFF; }),
       "  could not read next chunk"},
      {"third chunk another header chunk",
       With(OneTrack(), [](TRwsStream& s) { s.Data.Type = kRwsHeaderChunk; }),
       "  audio data expected"},
      {"data payload cut", good.substr(0, good.size() - 1), "  invalid audio data"},
      {"data size beyond the file",
       With(OneTrack(), [](TRwsStream& s) { s.Data.Size = 0xFFFFFFFF; }),
       "  invalid audio data"},
  };
  for (const TStreamRow& row : rows) {
    // A fresh folder for each row, so a WAV file left by one row cannot be blamed on another.
    TTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", row.File));
    TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
    // Comparing the full list also shows that no "stream contains" line comes out for these files,
    // not even when only the last data byte is missing.
    EXPECT_EQ(Lines(run.Output), (std::vector<std::string>{"S.RWS", row.Message})) << row.Case;
    EXPECT_EQ(run.ExitStatus, 1) << row.Case;
    EXPECT_EQ(WavFiles(dir), std::vector<std::string>{}) << row.Case;
  }
}

// The outer size is 0 although two chunks follow it. The 14 trailing bytes are enough for another
// 12-byte chunk header, so a converter that tried to read a further chunk would find a bad stamp
// there and print more than kConverted.
TEST(LirrupStream, IgnoresTheOuterSizeAndWhatFollowsTheData) {
  TTempDir dir;
  TRwsStream stream = OneTrack();
  stream.Outer.Size = 0;
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream) + "trailing bytes"));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
  EXPECT_EQ(Lines(run.Output), kConverted);
  EXPECT_EQ(WavFiles(dir), std::vector<std::string>{"T.wav"});
}

TEST(LirrupStream, WithoutArgumentsSaysSoAndShowsTheUsageLine) {
  TTempDir dir;
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {}, dir.Path);
  // Compared as raw text rather than through Lines, which pins the line ends and rules out extra
  // output.
  EXPECT_EQ(run.Output, std::string("Incorrect number of parameters.") + kLineEnd +
                            "Usage: Lirrup <RWSFiles>..." + kLineEnd);
  EXPECT_EQ(run.ExitStatus, 2);
}

// The bad file stands between two good ones: C.RWS must still be converted, and its success must
// not reset the exit status to 0. The tool gets the mask itself and is expected to visit the
// matches in name order, printing each with the folder part of the mask.
TEST(LirrupStream, GoesOnWithTheNextFileAfterABadOne) {
  TTempDir dir;
  fs::create_directory(dir / "in");
  ASSERT_TRUE(WriteFileBytes(dir / "in/A.RWS", RwsFile(OneTrack("A"))));
  ASSERT_TRUE(WriteFileBytes(dir / "in/B.RWS", "not a stream"));
  ASSERT_TRUE(WriteFileBytes(dir / "in/C.RWS", RwsFile(OneTrack("C"))));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"in/*.RWS"}, dir.Path);
  EXPECT_EQ(Lines(run.Output),
            (std::vector<std::string>{"in/A.RWS", "  stream contains 1 track(s):",
                                      "    \"A\" (22050 Hz, 1 channels)", "in/B.RWS",
                                      "  not a valid or supported RWS file", "in/C.RWS",
                                      "  stream contains 1 track(s):",
                                      "    \"C\" (22050 Hz, 1 channels)"}));
  EXPECT_EQ(run.ExitStatus, 1);
  // Written into the current directory, not beside the streams.
  std::vector<std::string> written = WavFiles(dir);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"A.wav", "C.wav"}));
}

// A mask that matches nothing counts as a failure during the run, status 1, unlike a call without
// arguments, which ends with 2.
TEST(LirrupStream, ReportsAMaskWithoutMatches) {
  TTempDir dir;
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"*.RWS"}, dir.Path);
  EXPECT_EQ(run.Output, std::string("No matches for \"*.RWS\"") + kLineEnd);
  EXPECT_EQ(run.ExitStatus, 1);
}

// Has no line end, because it is compared with an element of Lines.
const char kUsage[] = "Usage: Lirrup <RWSFiles>...";

// Each spelling of a request for help, as the whole argument, wherever it stands.
TEST(LirrupStream, PrintsTheUsageLineAndWhereTheOptionsAreForHelp) {
  TTempDir dir;
  // The stream exists so that the last case, S.RWS before /?, has something to convert. The empty
  // WavFiles below then shows that a later request for help stops even an earlier mask from being
  // walked.
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(OneTrack())));
  const std::vector<std::string> cases[] = {
      {"--help"}, {"-h"}, {"/?"}, {"/help"}, {"--Help"}, {"-H"}, {"/HELP"}, {"S.RWS", "/?"},
  };
  for (const auto& args : cases) {
    TRunResult run = RunTool(LIRRUP_UNDER_TEST, args, dir.Path);
    EXPECT_EQ(Lines(run.Output),
              (std::vector<std::string>{kUsage, "See \"man Lirrup\" or README.md for the options."}))
        << testing::PrintToString(args);
    EXPECT_EQ(run.ExitStatus, 0) << testing::PrintToString(args);
    EXPECT_EQ(WavFiles(dir), std::vector<std::string>{});
  }
}

// Every argument is a mask, walked in the order given as a run of its own walks it, so a
// list the shell expanded works; a stream matched twice is converted twice. No track may
// overwrite a stream that any of the masks matched.
TEST(LirrupStream, WalksEveryMaskInTheOrderGiven) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(OneTrack())));
  ASSERT_TRUE(WriteFileBytes(dir / "B.RWS", RwsFile(OneTrack("B"))));
  fs::create_directory(dir / "in");
  // A stream under a .wav name, which must be read by its content. Its track is called C, so the
  // output is C.wav in the current folder.
  ASSERT_TRUE(WriteFileBytes(dir / "in/X.wav", RwsFile(OneTrack("C"))));
  TRunResult run =
      RunTool(LIRRUP_UNDER_TEST, {"S.RWS", "NOPE*.RWS", "B.RWS", "*.RWS", "in/X.wav"}, dir.Path);
  const std::vector<std::string> b = {"  stream contains 1 track(s):", "    \"B\" (22050 Hz, 1 channels)"};
  // S.RWS comes first by name, then the unmatched mask, then B.RWS by name; "*.RWS" then yields
  // B.RWS and S.RWS again, in name order, and in/X.wav ends the list.
  std::vector<std::string> expected = kConverted;
  expected.push_back("No matches for \"NOPE*.RWS\"");
  expected.push_back("B.RWS");
  expected.insert(expected.end(), b.begin(), b.end());
  expected.push_back("B.RWS");
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), kConverted.begin(), kConverted.end());
  expected.insert(expected.end(), {"in/X.wav", "  stream contains 1 track(s):",
                                   "    \"C\" (22050 Hz, 1 channels)"});
  EXPECT_EQ(Lines(run.Output), expected);
  // Only the mask without matches failed; that alone makes the status 1.
  EXPECT_EQ(run.ExitStatus, 1);
  std::vector<std::string> written = WavFiles(dir);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"B.wav", "C.wav", "T.wav"}));

  // A track named like a stream of a later mask leaves that stream alone.
  TTempDir other;
  // Track X would be written to X.wav, the stream of the second mask. The clash has to be noticed
  // while A.RWS is converted, before the walk reaches X.wav. That track gets a write error, and
  // X.wav is then read intact and yields Y.wav.
  ASSERT_TRUE(WriteFileBytes(other / "A.RWS", RwsFile(OneTrack("X"))));
  ASSERT_TRUE(WriteFileBytes(other / "X.wav", RwsFile(OneTrack("Y"))));
  run = RunTool(LIRRUP_UNDER_TEST, {"A.RWS", "X.wav"}, other.Path);
  EXPECT_EQ(Lines(run.Output),
            (std::vector<std::string>{"A.RWS", "  stream contains 1 track(s):",
                                      "    \"X\" (22050 Hz, 1 channels)", "      write error",
                                      "X.wav", "  stream contains 1 track(s):",
                                      "    \"Y\" (22050 Hz, 1 channels)"}));
  EXPECT_EQ(ReadFileBytes(other / "X.wav"), RwsFile(OneTrack("Y")));
}

// 0 when every stream and track was converted, 1 when anything failed, 2 when the run
// could not start; the same on one thread and on eight, where the failing track of a small
// and of a large stream is written by a worker.
TEST(LirrupStream, EndsWithTheStatusOfWhatHappened) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(OneTrack())));
  ASSERT_TRUE(WriteFileBytes(dir / "BAD.RWS", "not a stream"));
  ASSERT_TRUE(WriteFileBytes(dir / "TAKEN.RWS", RwsFile(OneTrack("Taken"))));
  // A directory already holds the track's output name, so the file cannot be opened for writing
  // and the track fails although its stream is sound.
  fs::create_directory(dir / "Taken.wav");
  TRwsStream large = OneTrack("LargeTaken");
  for (int i = 0; i < 16; ++i) large.Tracks[0].Data += large.Tracks[0].Data;  // 2.4 MB
  ASSERT_TRUE(WriteFileBytes(dir / "LARGE.RWS", RwsFile(large)));
  fs::create_directory(dir / "LargeTaken.wav");
  TRwsStream none = OneTrack("None");
  // The stream stays readable but its track has no channels to convert, which must also give 1.
  none.Tracks[0].Channels = 0;
  ASSERT_TRUE(WriteFileBytes(dir / "NONE.RWS", RwsFile(none)));
  const struct {
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {{"S.RWS"}, 0},
      {{"S.RWS", "S.RWS"}, 0},
      {{"NOPE*.RWS"}, 1},
      {{"S.RWS", "NOPE*.RWS"}, 1},
      {{"BAD.RWS", "S.RWS"}, 1},
      {{"TAKEN.RWS"}, 1},
      {{"LARGE.RWS"}, 1},
      {{"NONE.RWS"}, 1},
      {{}, 2},
  };
  for (const auto& c : cases) {
    std::string args = testing::PrintToString(c.Args);
    // Both runs share the folder with all the other cases, so T.wav is overwritten again and
    // again; an existing output file is no error.
    TRunResult sequential = RunTool(LIRRUP_UNDER_TEST, c.Args, dir.Path, "LIRRUP_THREADS=1");
    EXPECT_EQ(sequential.ExitStatus, c.Status) << args << "\n" << sequential.Output;
    TRunResult threaded = RunTool(LIRRUP_UNDER_TEST, c.Args, dir.Path, "LIRRUP_THREADS=8");
    EXPECT_EQ(threaded.ExitStatus, c.Status) << args << "\n" << threaded.Output;
    // Equal text, not just equal status: a failure met by a worker must be reported at the same
    // place among the lines as on one thread.
    EXPECT_EQ(threaded.Output, sequential.Output) << args;
  }
}

}  // namespace
