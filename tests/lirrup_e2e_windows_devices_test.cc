// Lirrup.exe under wine against track names that Windows would read as devices, streams
// whose names Win32's path parsing or the best-fit ANSI form would turn into a device or
// another file, and a typed mask without an ANSI form. Each device test runs in a wine
// prefix whose devices are files of the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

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
  EXPECT_EQ(run.ExitStatus, 1);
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

// A found stream is opened by the exact name the search gave: "lpt3.rws" is no printer
// port (bound to a file holding a stream of its own), "z.rws." not the decoy "z.rws".
TEST(LirrupWindowsDevices, OpensFoundStreamsByTheirExactNames) {
  TWinePrefix wine;
  TTempDir dir;
  const struct {
    const char* File;
    const char* TrackName;
  } streams[] = {{"lpt3.rws", "Printer"}, {"z.rws.", "Dotted"}, {"z.rws", "Decoy"}};
  TLines expected;
  for (const auto& s : streams) {
    TRwsStream stream;
    stream.Tracks = {Track(s.TrackName)};
    ASSERT_TRUE(WriteFileBytes(dir / s.File, RwsFile(stream)));
    for (const std::string& line :
         {std::string(s.File), std::string("  stream contains 1 track(s):"), TrackLine(s.TrackName)})
      expected.push_back(line);
  }
  TRwsStream device;
  device.Tracks = {Track("Device")};
  ASSERT_TRUE(WriteFileBytes(wine.Dir / "devices/lpt3", RwsFile(device)));
  TRunResult run =
      RunTool(LIRRUP_UNDER_TEST, {"*.rws*"}, dir.Path, wine.ShellPrefix() + " timeout 60");
  EXPECT_EQ(run.ExitStatus, 0);
  TLines lines = Lines(run.Output);
  std::sort(lines.begin(), lines.end());  // the search's order is the file system's
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  for (const char* wav : {"Printer.wav", "Dotted.wav", "Decoy.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / wav)) << wav;
  EXPECT_FALSE(fs::exists(dir / "Device.wav"));
}

// The typed mask reaches the folder as typed, not "Omega", which its best-fit ANSI form
// names; the header line prints the ANSI form.
TEST(LirrupWindowsDevices, TypedMaskNamesTheFolderAsTyped) {
  TTempDir dir;
  const std::string omega = "\xCE\xA9mega";  // Ωmega
  fs::create_directory(dir / omega);
  fs::create_directory(dir / "Omega");
  TRwsStream real, other;
  real.Tracks = {Track("Real")};
  other.Tracks = {Track("Other")};
  ASSERT_TRUE(WriteFileBytes(dir / (omega + "/s.rws"), RwsFile(real)));
  ASSERT_TRUE(WriteFileBytes(dir / "Omega/other.rws", RwsFile(other)));
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {omega + "\\*.rws"}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Lines(run.Output),
            (TLines{"?mega\\s.rws", "  stream contains 1 track(s):", TrackLine("Real")}));
  EXPECT_TRUE(fs::is_regular_file(dir / "Real.wav"));
  EXPECT_FALSE(fs::exists(dir / "Other.wav"));
}

}  // namespace
