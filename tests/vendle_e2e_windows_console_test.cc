// The console output of Vendle.exe under wine: in a console each line is written as
// UTF-16, so the letters are right whatever the console's code page, and a found name
// without an ANSI form shows as it is; into a pipe the same run writes the ANSI bytes it
// always wrote. The console is the one wine gives a program started from a terminal
// (script(1) makes one); console_probe runs the tool in it with the OEM code page 850 and
// saves what its screen shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"

using TLines = std::vector<std::string>;

namespace {

// A path of this machine as wine's drive Z: names it.
std::string WindowsPathOf(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

TEST(VendleWindowsConsole, WritesUnicodeToAConsoleAndAnsiBytesToAPipe) {
  TTempDir dir;
  const std::string archive = "\xCE\xA9mega.pak";  // Ωmega.pak
  ASSERT_TRUE(WriteFileBytes(dir / archive, BuildPak({PakEntry("CAF\xC9.TXT", "named", false),
                                                      PakEntry("unknown.bin", "u", false)})));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "Caf\xE9.txt\n"));  // Windows-1252
  const std::string named = HexOf(PakNameHash("CAF\xC9.TXT"));
  const std::string unnamed = HexOf(PakNameHash("unknown.bin"));
  const std::vector<std::string> args = {"*.pak", "/names=names.txt"};

  std::string command = "wine '" CONSOLE_PROBE "' screen.txt '" + WindowsPathOf(VENDLE_EXE) + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  TRunResult run = RunTool("script -qec \"" + command + "\" /dev/null", {}, dir.Path);
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_EQ(ReadFileBytes(dir / "screen.txt"),
            "\xCE\xA9mega.pak\n"
            "  " + named + " Caf\xC3\xA9.txt\n"
            "  " + unnamed + " \xCE\xA9mega.pak_" + unnamed + ".dat\n");

  EXPECT_EQ(RunVendle(dir.Path, args),
            (TLines{"?mega.pak", "  " + named + " Caf\xE9.txt",
                    "  " + unnamed + " ?mega.pak_" + unnamed + ".dat"}));
}

}  // namespace
