// Vendle.exe under wine against the names Windows reads specially: device names in every
// form and alternate data streams as looked-up names, and archives whose Unicode names
// have no ANSI form. Each runs in a wine prefix whose devices are files of the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

std::string Listed(const std::string& name) {
  return "  " + HexOf(PakNameHash(name)) + " " + name;
}

// No device and no stream is ever opened, and nothing is made for a refused name: not
// even the directories before the component that is refused.
TEST(VendleWindowsDevices, RefusesDeviceAndStreamNamesAndCreatesNothing) {
  TWinePrefix wine;
  TTempDir dir;
  const TLines refused = {
      // A ":" past the drive prefix: a device with a colon, or an alternate data stream.
      "COM1:", "com2:", "LPT1:", "AUX:", "PRN:", "NUL:", "com1:.txt", "COM1 :", "COM1::",
      "C:COM1:", "sub\\COM1:", "COM1:x", "x::$DATA", "kept.txt:stream",
      // Device names with an extension, trailing dots or spaces, superscript digits.
      "COM1", "com2.txt", "LPT1.", "AUX ", "PRN.dat", "CON", "CONIN$", "conout$.txt",
      "COM3 .txt", "lpt2. .x", "COM\xB9", "LPT\xB2.txt", "COM0",
      // A device as a directory: not even the directory before it is made.
      "made\\COM4\\x.txt", "made2\\nul\\x",
  };
  const TLines written = {"a:b", "kept.txt"};
  std::vector<TPakEntry> entries;
  std::string nameFile;
  for (const TLines* names : {&refused, &written}) {
    for (const std::string& name : *names) {
      entries.push_back(PakEntry(name, "bytes of " + name, entries.size() % 2 == 1));
      nameFile += name + "\r\n";
    }
  }
  ASSERT_TRUE(WriteFileBytes(dir / "OUT.PAK", BuildPak(entries)));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", nameFile));
  TLines expected = {"OUT.PAK"};
  for (const std::string& name : refused) {
    expected.push_back(Listed(name));
    expected.push_back("    unsafe output name");
  }
  for (const std::string& name : written) expected.push_back(Listed(name));
  EXPECT_EQ(
      RunVendle(dir.Path, {"OUT.PAK", "/names=names.txt"}, wine.ShellPrefix() + " timeout 60"),
      expected);
  EXPECT_EQ(wine.DeviceWrites(), TLines{});
  // "a:" is a drive prefix, stripped like "C:".
  EXPECT_EQ(TreeOf(dir), (TLines{"OUT.PAK", "b", "kept.txt", "names.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "b"), "bytes of a:b");
}

// The search gives the archives' Unicode names; the walk opens exactly those files, never
// the one that the best-fit ANSI form of a name would reach: "．．＼x.pak" is not
// "..\x.pak", and "ＣＯＭ１.pak" is not the serial port. Without an ANSI form each such
// character prints as "?".
TEST(VendleWindowsDevices, OpensTheFileTheSearchFoundUnderItsUnicodeName) {
  TWinePrefix wine;
  TTempDir dir;
  fs::create_directory(dir / "work");
  std::string work = dir / "work";
  ASSERT_TRUE(WriteFileBytes(work + "/\uFF0E\uFF0E\uFF3Cx.pak",
                             BuildPak({PakEntry("dots.txt", "d", false)})));
  ASSERT_TRUE(WriteFileBytes(work + "/\uFF23\uFF2F\uFF2D\uFF11.pak",
                             BuildPak({PakEntry("com.txt", "c", false)})));
  // The decoys: the file the best-fit name of each would open.
  ASSERT_TRUE(WriteFileBytes(dir / "x.pak", BuildPak({PakEntry("decoy.txt", "x", false)})));
  ASSERT_TRUE(WriteFileBytes(wine.Dir / "devices/com1",
                             BuildPak({PakEntry("device.txt", "y", false)})));
  ASSERT_TRUE(WriteFileBytes(work + "/names.txt", "dots.txt\ncom.txt\ndecoy.txt\ndevice.txt\n"));
  TLines lines = RunVendle(work, {"*.pak", "/names=names.txt"}, wine.ShellPrefix() + " timeout 60");
  std::sort(lines.begin(), lines.end());  // the search's order is the file system's
  EXPECT_EQ(lines, (TLines{Listed("com.txt"), Listed("dots.txt"), "????.pak", "???x.pak"}));
  EXPECT_EQ(ReadFileBytes(work + "/dots.txt"), "d");
  EXPECT_EQ(ReadFileBytes(work + "/com.txt"), "c");
  EXPECT_FALSE(fs::exists(work + "/decoy.txt"));
  EXPECT_FALSE(fs::exists(work + "/device.txt"));
}

}  // namespace
