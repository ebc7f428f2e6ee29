// The Windows platform layer under the walk: the system's directory search with its search
// attributes, the drive colon as a delimiter, share modes, the same-file refusal of an
// output, positioned reads and directory chains. Built and run only in the Windows build;
// it sets file attributes through the system, which nothing else in the tests needs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "byte_writer.h"
#include "platform/platform.h"
#include "temp_dir.h"
#include "walk_capture.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

TEST(PlatformWin, PathDelimitersIncludeTheDriveColon) {
  const std::pair<const char*, size_t> rows[] = {
      {"*.PAK", 0},           {"C:*.PAK", 2},        {"C:\\DATA\\*.PAK", 8},
      {"data/sub/*.pak", 9},  {"\\\\host\\share\\*", 13}, {"a:b/c", 4},
  };
  for (const auto& [path, length] : rows) EXPECT_EQ(DirectoryPrefixLength(path), length) << path;
  EXPECT_EQ(NativePath("data/sub\\x.pak"), "data/sub\\x.pak");
}

TEST(PlatformWin, DotFormsStreamsAndDeviceNamesAreSpecialComponents) {
  const std::pair<const char*, bool> rows[] = {
      {"..", true},          {"...", true},        {".. ", true},         {". .", true},
      {"CON", true},         {"nul.txt", true},    {"Com1", true},        {"lpt9.dat.x", true},
      {"aux ", true},        {"CONOUT$", true},    {"conin$.wav", true},  {"COM0", true},
      {"LPT0.txt", true},    {"PRN..", true},      {"COM1 .wav", true},   {"NUL. ", true},
      {"COM\xC2\xB9", true}, {"lpt\xC2\xB2.wav", true}, {"COM\xC2\xB3 ", true},    {"a:b", true},
      {"x:", true},          {":$DATA", true},     {"COM1:", true},       {"file.txt:s", true},
      {".", false},          {"a..", false},       {"..a", false},        {"CONSOLE", false},
      {"com10", false},      {"COM", false},       {"NULL.txt", false},   {"x.CON", false},
      {" NUL", false},       {"COM\xC2\xB4", false},   {"DATA.PAK_0A1B2C3D.dat", false},
  };
  for (const auto& [component, special] : rows)
    EXPECT_EQ(IsSpecialPathComponent(component), special) << '"' << component << '"';
}

TEST(PlatformWin, SearchReportsFilesWhateverTheirAttributesButNoDirectories) {
  TInTempDir here;
  for (const char* name : {"plain.pak", "hidden.pak", "system.pak", "readonly.pak"})
    ASSERT_TRUE(WriteFileBytes(name, name));
  ASSERT_TRUE(SetFileAttributesA("hidden.pak", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA("system.pak", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA("readonly.pak", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryA("dir.pak", nullptr));
  ASSERT_TRUE(CreateDirectoryA("hiddendir.pak", nullptr));
  ASSERT_TRUE(SetFileAttributesA("hiddendir.pak", FILE_ATTRIBUTE_HIDDEN));
  std::vector<std::string> found;
  for (const TFoundFile& file : FindFiles(*here.Files, "*.PAK")) found.push_back(file.Name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Lines{"hidden.pak", "plain.pak", "readonly.pak", "system.pak"}));
  EXPECT_TRUE(FindFiles(*here.Files, "*.dat").empty());
  EXPECT_TRUE(FindFiles(*here.Files, "missing\\*.pak").empty());
  SetFileAttributesA("readonly.pak", FILE_ATTRIBUTE_NORMAL);
}

TEST(PlatformWin, DrivePrefixIsPrintedAndSearchedOnThatDrive) {
  TInTempDir here;
  fs::create_directories("data");
  ASSERT_TRUE(WriteFileBytes("X.PAK", "x"));
  ASSERT_TRUE(WriteFileBytes("data\\Y.PAK", "y"));
  // "C:" names the current directory of drive C:, which is where the test runs.
  std::string drive = fs::current_path().string().substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  TWalk walk = CaptureWalk(drive + "*.pak", omReadDenyWrite, pnFullPath);
  EXPECT_EQ(walk.Output, Lines{drive + "X.PAK"});
  EXPECT_EQ(walk.Handled, Lines{drive + "X.PAK=x"});
  walk = CaptureWalk(drive + "data/*.pak", omReadDenyWrite, pnFoundName);
  EXPECT_EQ(walk.Output, Lines{drive + "data/Y.PAK"});
  EXPECT_EQ(walk.Handled, Lines{"Y.PAK=y"});
}

TEST(PlatformWin, ArchiveOpenRefusesWritersStreamOpenDoesNot) {
  TInTempDir here;
  ASSERT_TRUE(WriteFileBytes("A.PAK", "archive"));
  TFile input, output;
  ASSERT_TRUE(OpenInputFile(*here.Files, "A.PAK", omReadDenyWrite, input));
  EXPECT_FALSE(OpenOutputFile(*here.Files, "A.PAK", output));
  CloseFile(input);
  EXPECT_EQ(ReadFileBytes("A.PAK"), "archive");

  ASSERT_TRUE(OpenInputFile(*here.Files, "A.PAK", omRead, input));
  // A protected file is refused as an output, through another path too...
  TProtectedFiles protectedFiles;
  TFileIdentity identity;
  ASSERT_TRUE(GetFileIdentity(input, identity));
  AddProtectedFile(protectedFiles, identity);
  EXPECT_FALSE(OpenOutputFile(*here.Files, "a.pak", output, &protectedFiles));
  EXPECT_FALSE(OpenOutputFile(*here.Files, ".\\A.PAK", output, &protectedFiles));
  EXPECT_EQ(ReadFileBytes("A.PAK"), "archive");
  // ...but any other writer may open it.
  EXPECT_TRUE(OpenOutputFile(*here.Files, "A.PAK", output));
  CloseFile(output);
  EXPECT_EQ(ReadFileBytes("A.PAK"), "");
}

TEST(PlatformWin, OutputIsCreatedOrTruncated) {
  TInTempDir here;
  ASSERT_TRUE(WriteFileBytes("old.dat", "longer old content"));
  fs::create_directories("dir");
  TFile output;
  ASSERT_TRUE(OpenOutputFile(*here.Files, "old.dat", output));
  ASSERT_TRUE(WriteBytes(output, "new", 3));
  CloseFile(output);
  EXPECT_EQ(ReadFileBytes("old.dat"), "new");
  ASSERT_TRUE(OpenOutputFile(*here.Files, "fresh.dat", output));
  CloseFile(output);
  EXPECT_TRUE(fs::exists("fresh.dat"));
  EXPECT_FALSE(OpenOutputFile(*here.Files, "dir", output));
  EXPECT_FALSE(OpenOutputFile(*here.Files, "missing\\x.dat", output));
  EXPECT_EQ(output.Handle, -1);
}

TEST(PlatformWin, PositionedReadsLeaveThePositionAlone) {
  TInTempDir here;
  ASSERT_TRUE(WriteFileBytes("f.bin", "0123456789"));
  TFile file;
  ASSERT_TRUE(OpenInputFile(*here.Files, "f.bin", omRead, file));
  uint64_t size = 0;
  ASSERT_TRUE(GetFileSize(file, size));
  EXPECT_EQ(size, 10u);
  char buffer[8] = {};
  ASSERT_EQ(ReadBytes(file, buffer, 2), 2u);
  ASSERT_TRUE(ReadBytesAt(file, 6, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_FALSE(ReadBytesAt(file, 8, buffer, 4));  // past the end
  ASSERT_EQ(ReadBytes(file, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "234");
  ASSERT_TRUE(SeekTo(file, 9));
  EXPECT_EQ(ReadBytes(file, buffer, 8), 1u);
  EXPECT_EQ(buffer[0], '9');
}

TEST(PlatformWin, DirectoryChainTakesBothSeparators) {
  TInTempDir here;
  CreateDirectoryChain(*here.Files, "sound/fx\\loud");
  EXPECT_TRUE(fs::is_directory("sound\\fx\\loud"));
  CreateDirectoryChain(*here.Files, "sound\\fx\\loud\\");  // existing parts and a trailing separator
  EXPECT_TRUE(fs::is_directory("sound\\fx\\loud"));
  // A file in the way: nothing below it can be made, and nothing is reported.
  ASSERT_TRUE(WriteFileBytes("file", ""));
  CreateDirectoryChain(*here.Files, "file\\sub");
  EXPECT_FALSE(fs::exists("file\\sub"));
  std::string absolute = fs::current_path().string() + "\\abs\\dir";
  CreateDirectoryChain(*here.Files, absolute);
  EXPECT_TRUE(fs::is_directory("abs\\dir"));
}

// Files are reached by their full "\\?\" paths: an output deeper than 259 characters is
// made and read back, while a typed device name is still read as the device and refused.
TEST(PlatformWin, LongPathsWorkAndDeviceNamesStayDevices) {
  TInTempDir here;
  std::string deep = "deep";
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  CreateDirectoryChain(*here.Files, deep);
  TFile file;
  ASSERT_TRUE(OpenOutputFile(*here.Files, deep + "/x.dat", file));
  ASSERT_TRUE(WriteBytes(file, "long", 4));
  CloseFile(file);
  ASSERT_TRUE(OpenInputFile(*here.Files, deep + "\\x.dat", omRead, file));
  char buffer[4];
  EXPECT_EQ(ReadBytes(file, buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "long");
  EXPECT_EQ(FindFiles(*here.Files, deep + "/*.dat").size(), 1u);
  for (const char* device : {"NUL", "nul.txt", "CON"}) {
    EXPECT_FALSE(OpenOutputFile(*here.Files, device, file)) << device;
    EXPECT_FALSE(OpenInputFile(*here.Files, device, omRead, file)) << device;
  }
}

// Names from the game's files become UTF-8 and go back to exactly their ANSI bytes when
// they are printed to a pipe or a file, every byte of the code page; a character the code
// page lacks prints "?", never a look-alike (a fullwidth dot is no ".").
TEST(PlatformWin, AnsiBytesRoundTripAndMissingCharactersPrintAsQuestionMarks) {
  ASSERT_EQ(GetACP(), 1252u);
  for (int b = 1; b < 256; ++b) {
    std::string ansi(1, static_cast<char>(b));
    EXPECT_EQ(AnsiOfSystemText(SystemTextOfAnsi(ansi)), ansi) << b;
  }
  EXPECT_EQ(SystemTextOfAnsi("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(AnsiOfSystemText("\xCE\xA9mega\xEF\xBC\x8E\xEF\xBC\x8Epak"), "?mega??pak");
  EXPECT_EQ(NameFileTextOfAnsi("Caf\xE9"), "Caf\xE9");
}

}  // namespace
