// Lirrup.exe under wine against track names that Windows would read as devices, and a
// stream whose Unicode name reads as a device in its best-fit ANSI form. Each runs in a
// wine prefix whose devices are files of the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

namespace {

TRwsTrack Track(const std::string& name) {
  TRwsTrack track;
  track.Name = name;
  track.Data = ConstantAdpcmBlock({100});
  return track;
}

std::string TrackLine(const std::string& name) {
  return "    \"" + name + "\" (22050 Hz, 1 channels)";
}

// "COM1.wav" and its like open the device itself: such a track is not written, and the
// next one is.
TEST(LirrupWindowsDevices, RefusesTrackNamesThatOpenADevice) {
  TWinePrefix wine;
  TTempDir dir;
  // Only the part after the last delimiter counts, so "sub\\COM1" and "x:COM1" are
  // "COM1.wav" too.
  const TLines refused = {"COM1",     "com2",      "LPT1",   "AUX",    "PRN",
                          "NUL",      "CON",       "COM1 ",  "COM1.",  "COM1.txt",
                          "sub\\COM1", "x:COM1", "CONIN$", "COM\xB9", "lpt3 . "};
  TRwsStream stream;
  TLines expected = {"S.RWS", "  stream contains " + std::to_string(refused.size() + 1) +
                                  " track(s):"};
  for (const std::string& name : refused) {
    stream.Tracks.push_back(Track(name));
    expected.push_back(TrackLine(name));
    expected.push_back("      write error");
  }
  stream.Tracks.push_back(Track("After"));
  expected.push_back(TrackLine("After"));
  ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  TRunResult run =
      RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path, wine.ShellPrefix() + " timeout 60");
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output), expected);
  EXPECT_EQ(wine.DeviceWrites(), TLines{});
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (TLines{"After.wav", "S.RWS"}));
}

// "ＣＯＮ.rws" reads "CON.rws" in its best-fit ANSI form, which is the console; the walk
// opens the file the search found instead.
TEST(LirrupWindowsDevices, OpensTheStreamTheSearchFoundUnderItsUnicodeName) {
  TWinePrefix wine;
  TTempDir dir;
  TRwsStream stream;
  stream.Tracks = {Track("Found")};
  ASSERT_TRUE(WriteFileBytes(dir / "\uFF23\uFF2F\uFF2E.rws", RwsFile(stream)));
  TRunResult run =
      RunTool(LIRRUP_UNDER_TEST, {"*.rws"}, dir.Path, wine.ShellPrefix() + " timeout 60");
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output),
            (TLines{"???.rws", "  stream contains 1 track(s):", TrackLine("Found")}));
  EXPECT_EQ(ReadFileBytes(dir / "Found.wav").substr(0, 4), "RIFF");
}

}  // namespace
