// The converter's command line and chunk sequence: every message in its place, the walk
// going on after a bad file, and nothing written for a file that fails.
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

TRwsStream OneTrack(const std::string& name = "T") {
  TRwsTrack track;
  track.Name = name;
  track.Data = ConstantAdpcmBlock({100}) + ConstantAdpcmBlock({-100});
  TRwsStream stream;
  stream.Tracks = {track};
  return stream;
}

std::vector<std::string> WavFiles(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    if (entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
  return names;
}

const std::vector<std::string> kConverted = {"S.RWS", "  stream contains 1 track(s):",
                                             "    \"T\" (22050 Hz, 1 channels)"};

struct TStreamRow {
  const char* Case;
  std::string File;
  const char* Message;  // the one line under the file's header line
};

std::string With(TRwsStream stream, void (*change)(TRwsStream&)) {
  change(stream);
  return RwsFile(stream);
}

TEST(LirrupStream, ReportsTheFirstThingWrongInEachFile) {
  const std::string good = RwsFile(OneTrack());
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
    TTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", row.File));
    TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
    EXPECT_EQ(Lines(run.Output), (std::vector<std::string>{"S.RWS", row.Message})) << row.Case;
    EXPECT_EQ(run.ExitStatus, 0) << row.Case;
    EXPECT_EQ(WavFiles(dir), std::vector<std::string>{}) << row.Case;
  }
}

TEST(LirrupStream, IgnoresTheOuterSizeAndWhatFollowsTheData) {
  TTempDir dir;
  TRwsStream stream = OneTrack();
  stream.Outer.Size = 0;
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream) + "trailing bytes"));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
  EXPECT_EQ(Lines(run.Output), kConverted);
  EXPECT_EQ(WavFiles(dir), std::vector<std::string>{"T.wav"});
}

TEST(LirrupStream, WithoutArgumentsSaysSoAndNothingElse) {
  TTempDir dir;
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {}, dir.Path);
  EXPECT_EQ(run.Output, std::string("Incorrect number of parameters.") + kLineEnd);
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST(LirrupStream, ConvertsOnlyTheFirstMask) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(OneTrack())));
  ASSERT_TRUE(WriteFileBytes(dir / "B.RWS", RwsFile(OneTrack("B"))));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS", "B.RWS"}, dir.Path);
  EXPECT_EQ(Lines(run.Output), kConverted);
  EXPECT_EQ(WavFiles(dir), std::vector<std::string>{"T.wav"});
}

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
  EXPECT_EQ(run.ExitStatus, 0);
  // Written into the current directory, not beside the streams.
  std::vector<std::string> written = WavFiles(dir);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"A.wav", "C.wav"}));
}

TEST(LirrupStream, ReportsAMaskWithoutMatches) {
  TTempDir dir;
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"*.RWS"}, dir.Path);
  EXPECT_EQ(run.Output, std::string("No matches for \"*.RWS\"") + kLineEnd);
  EXPECT_EQ(run.ExitStatus, 0);
}

}  // namespace
