// Output paths of looked-up and generated names: below the current directory, or refused.
#include <gtest/gtest.h>

#include "extract/output_name.h"

namespace {

#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif

}  // namespace

TEST(MakeOutputPath, KeepsOutputBelowTheCurrentDirectory) {
  const struct {
    std::string Name;
    bool Safe;
    std::string Path;
  } cases[] = {
      {"DATA.PAK_0A1B2C3D.dat", true, "DATA.PAK_0A1B2C3D.dat"},
      {"SOUND\\FX\\DOOR.WAV", true, "SOUND/FX/DOOR.WAV"},
      {"sound/fx\\door.wav", true, "sound/fx/door.wav"},
      {"\\etc\\x", true, "etc/x"},
      {"//x", true, "x"},
      {"C:\\x\\y", true, "x/y"},
      {"c:x", true, "x"},
      {"\\\\server\\share\\x", true, "server/share/x"},
      {"\\C:\\D:x", true, "x"},
      {"a:b", true, "b"},
      // Past the drive prefix a ":" is a stream or a device on Windows, a plain character
      // elsewhere.
      {"1:x", !kWindowsPaths, "1:x"},
      {"a:b/c:d", !kWindowsPaths, "b/c:d"},
      {"x::$DATA", !kWindowsPaths, ":$DATA"},
      {"C:COM1:", !kWindowsPaths, "COM1:"},
      {"sub\\COM1:", !kWindowsPaths, "sub/COM1:"},
      {"COM1:x", !kWindowsPaths, "COM1:x"},
      {"COM1 :", !kWindowsPaths, "COM1 :"},
      {"COM1::", !kWindowsPaths, "COM1::"},
      {"com1:.txt", !kWindowsPaths, "com1:.txt"},
      // Windows reads "con.txt" as the console device.
      {"sub\\con.txt", !kWindowsPaths, "sub/con.txt"},
      {"NUL", !kWindowsPaths, "NUL"},
      {"dir\\PRN.\\x", !kWindowsPaths, "dir/PRN/x"},
      {"COM\xC2\xB9.dat", !kWindowsPaths, "COM\xC2\xB9.dat"},
      // Trailing dots and spaces go from every component, as Windows drops them; what is
      // then empty, and what holds a character no Windows name can, is refused.
      {"readme.txt.", true, "readme.txt"},
      {"notes ", true, "notes"},
      {"Dir. . /f.txt ", true, "Dir/f.txt"},
      {"..a/b..", true, "..a/b"},
      {"a//b", true, "a//b"},
      {"./x", true, "./x"},
      {"x/ /y", false, ""},
      {"...", false, ""},
      {".. ", false, ""},
      {"x/. ./y", false, ""},
      {"a?b.txt", false, ""},
      {"dir<1>/x", false, ""},
      {"a\"b", false, ""},
      {"pipe|d", false, ""},
      {"*.txt", false, ""},
      {"tab\tname", false, ""},
      {"d/\x1F", false, ""},
      {" lead", true, " lead"},
      {"\x7F and \x80 \xFF", true, "\x7F and \x80 \xFF"},
      {"..", false, ""},
      {"..\\..\\x", false, ""},
      {"a/../b", false, ""},
      {"a\\..", false, ""},
      {"C:..\\x", false, ""},
      {std::string("..\0/etc/x", 9), false, ""},
  };
  for (const auto& c : cases) {
    std::string path;
    bool safe = MakeOutputPath(c.Name, noLookedUp, path);
    EXPECT_EQ(safe, c.Safe) << c.Name;
    if (c.Safe) {
      EXPECT_EQ(path, c.Path) << c.Name;
    }
  }
}

// A name made from an archive's found name keeps what the system gave: only the forms that
// would leave the current directory or open a device are refused.
TEST(MakeOutputPath, KeepsTheCharactersOfAFoundName) {
  const struct {
    std::string Name;
    bool Safe;
    std::string Path;
  } cases[] = {
      {"a?b*.pak_0A1B2C3D.dat", true, "a?b*.pak_0A1B2C3D.dat"},
      {"x. \\y.pak_0A1B2C3D.dat", true, "x. /y.pak_0A1B2C3D.dat"},
      {"tab\t.pak_0A1B2C3D.dat", true, "tab\t.pak_0A1B2C3D.dat"},
      {"com1.pak_0A1B2C3D.dat", !kWindowsPaths, "com1.pak_0A1B2C3D.dat"},
      {"..\\x.pak_0A1B2C3D.dat", false, ""},
  };
  for (const auto& c : cases) {
    std::string path;
    bool safe = MakeOutputPath(c.Name, noFound, path);
    EXPECT_EQ(safe, c.Safe) << c.Name;
    if (c.Safe) {
      EXPECT_EQ(path, c.Path) << c.Name;
    }
  }
}
