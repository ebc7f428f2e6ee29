// The console output of Vendle.exe and Lirrup.exe under wine: in a console each line is
// written as UTF-16, so the letters are right whatever the console's code page, and a found
// name without an ANSI form shows as it is; into a pipe the same run writes the ANSI bytes
// it always wrote. The console is the one wine gives a program started from a terminal
// (script(1) makes one); console_probe runs the tool in it with the OEM code page 850 and
// saves what its screen shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "pak_writer.h"
#include "rws_writer.h"
#include "vendle_e2e_support.h"

namespace {

using TLines = std::vector<std::string>;

// A path of this machine as wine's drive Z: names it.
std::string WindowsPathOf(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// What the console shows after `exe` ran with `args` in `dir`, one line per row.
std::string ScreenOf(const std::string& exe, const std::vector<std::string>& args,
                     const TTempDir& dir) {
  std::string command = "wine '" CONSOLE_PROBE "' screen.txt '" + WindowsPathOf(exe) + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  TRunResult run = RunTool("script -qec \"" + command + "\" /dev/null", {}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  return ReadFileBytes(dir / "screen.txt");
}

const std::string kOmega = "\xCE\xA9mega";  // Ωmega, no ANSI form

TEST(WindowsConsole, VendleWritesUnicodeToAConsoleAndAnsiBytesToAPipe) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / (kOmega + ".pak"),
                             BuildPak({PakEntry("CAF\xC9.TXT", "named", false),
                                       PakEntry("unknown.bin", "u", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "Caf\xE9.txt\n"));  // Windows-1252
  const std::string named = HexOf(PakNameHash("CAF\xC9.TXT"));
  const std::string unnamed = HexOf(PakNameHash("unknown.bin"));
  const std::vector<std::string> args = {"*.pak", "/names=names.txt"};
  EXPECT_EQ(ScreenOf(VENDLE_EXE, args, dir),
            kOmega + ".pak\n"
            "  " + named + " Caf\xC3\xA9.txt\n"
            "  " + unnamed + " " + kOmega + ".pak_" + unnamed + ".dat\n");
  EXPECT_EQ(RunVendle(dir.Path, args),
            (TLines{"?mega.pak", "  " + named + " Caf\xE9.txt",
                    "  " + unnamed + " ?mega.pak_" + unnamed + ".dat"}));
}

TEST(WindowsConsole, LirrupWritesUnicodeToAConsoleAndAnsiBytesToAPipe) {
  TTempDir dir;
  TRwsStream stream;
  TRwsTrack track;
  track.Name = "Caf\xE9";  // Windows-1252
  track.Data = ConstantAdpcmBlock({100});
  stream.Tracks = {track};
  ASSERT_TRUE(WriteFileBytes(dir / (kOmega + ".rws"), RwsFile(stream)));
  const std::string trackLine = " (22050 Hz, 1 channels)";
  EXPECT_EQ(ScreenOf(LIRRUP_EXE, {"*.rws"}, dir),
            kOmega + ".rws\n  stream contains 1 track(s):\n    \"Caf\xC3\xA9\"" + trackLine + "\n");
  TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"*.rws"}, dir.Path);
  EXPECT_EQ(Lines(run.Output), (TLines{"?mega.rws", "  stream contains 1 track(s):",
                                       "    \"Caf\xE9\"" + trackLine}));
}

}  // namespace
