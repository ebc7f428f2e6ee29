// Output paths of looked-up and generated names: below the current directory, or refused.
#include <gtest/gtest.h>

#include "output_name.h"

#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif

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
      {"./x", true, "./x"},
      // Windows reads "..." like ".." and "con.txt" as the console device.
      {"...", !kWindowsPaths, "..."},
      {"sub\\con.txt", !kWindowsPaths, "sub/con.txt"},
      {"NUL", !kWindowsPaths, "NUL"},
      {"dir\\PRN.\\x", !kWindowsPaths, "dir/PRN./x"},
      {"COM\xB9.dat", !kWindowsPaths, "COM\xB9.dat"},
      {"..a/b..", true, "..a/b.."},
      {"..", false, ""},
      {"..\\..\\x", false, ""},
      {"a/../b", false, ""},
      {"a\\..", false, ""},
      {"C:..\\x", false, ""},
      {std::string("..\0/etc/x", 9), false, ""},
  };
  for (const auto& c : cases) {
    std::string path;
    bool safe = MakeOutputPath(c.Name, path);
    EXPECT_EQ(safe, c.Safe) << c.Name;
    if (c.Safe) {
      EXPECT_EQ(path, c.Path) << c.Name;
    }
  }
}
