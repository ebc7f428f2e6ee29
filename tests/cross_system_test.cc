// The Linux build and the Windows build (through wine) run on the same inputs and must
// leave the same tree, byte for byte (names as the file system holds them, and contents),
// and print the same text: the Linux build's UTF-8 against the Windows build's ANSI bytes
// read as Windows-1252, line ends aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "byte_writer.h"
#include "pak_writer.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "adpcm_encoder.h"
#include "temp_dir.h"
#include "text_encoding.h"
#include "utf16_writer.h"

namespace fs = std::filesystem;

namespace {

// Every path below `dir` (directories ending in "/") with the contents of the files.
std::vector<std::string> TreeWithContents(const std::string& dir) {
  std::vector<std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string relative = fs::relative(entry.path(), dir).generic_string();
    tree.push_back(entry.is_directory() ? relative + "/"
                                        : relative + " = " + ReadFileBytes(entry.path()));
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Makes the inputs in a fresh directory for each build, runs the build's tool there with
// `args`, and compares what the two runs printed and left.
void ExpectTheSameRun(const std::function<void(const TTempDir&)>& makeInputs,
                      const std::string& nativeTool, const std::string& windowsTool,
                      const std::vector<std::string>& args) {
  TTempDir linux, windows;
  makeInputs(linux);
  makeInputs(windows);
  TRunResult onLinux = RunTool(nativeTool, args, linux.Path);
  TRunResult onWindows = RunTool(windowsTool, args, windows.Path);
  EXPECT_TRUE(onLinux.ExitStatus == 0 || onLinux.ExitStatus == 1) << onLinux.ExitStatus;
  EXPECT_EQ(onWindows.ExitStatus, onLinux.ExitStatus);
  EXPECT_EQ(onLinux.Output, Utf8OfWindows1252(WithoutCarriageReturns(onWindows.Output)));
  EXPECT_EQ(TreeWithContents(linux.Path), TreeWithContents(windows.Path));
  EXPECT_FALSE(onLinux.Output.empty());
}

// The name file: names in several spellings of one directory and one file, Windows-1252
// letters, one of the five undefined bytes. An entry without a name and a file of an
// earlier version that an entry of another spelling replaces come with them.
const std::vector<std::string> kNameLines = {
    "Data/a.txt",           "DATA/Sub/b.txt",            "data/sub/C.txt",
    "sound\\FX\\door.wav",  "SOUND/fx/Bell.wav",         "CONFIG.INI",
    "Caf\xE9/\x9Cuvre.txt", "caf\xC9/na\xEFve\x80.txt", "\x81-\xFF.bin",
};

// The archives' entries under the normalised names, so that the fixture's hash, which
// upper-cases ASCII alone, gives the tools' hash of the lines above.
std::string ArchiveOf(const std::vector<std::string>& normalisedNames, const std::string& tag) {
  std::vector<TPakEntry> entries;
  for (const std::string& name : normalisedNames)
    entries.push_back(PakEntry(name, tag + " " + name, entries.size() % 2 == 0));
  entries.push_back(PakEntry("not in the name file", tag, false));
  return BuildPak(entries);
}

TEST(CrossSystem, VendleMakesTheSameTreeFromNameFilesOfEveryEncoding) {
  std::string ansi, utf8;
  for (const std::string& name : kNameLines) {
    ansi += name + "\r\n";
    utf8 += Utf8OfWindows1252(name) + "\r\n";
  }
  const struct {
    const char* Form;
    std::string Bytes;
  } nameFiles[] = {
      {"Windows-1252", ansi},
      {"UTF-8", utf8},
      {"UTF-8 with a byte-order mark", kUtf8Mark + utf8},
      {"UTF-16 LE", Utf16Of(utf8, boLittleEndian)},
      {"UTF-16 BE", Utf16Of(utf8, boBigEndian)},
  };
  for (const auto& nameFile : nameFiles) {
    SCOPED_TRACE(nameFile.Form);
    auto makeInputs = [&](const TTempDir& dir) {
      fs::create_directories(dir / "Paks");
      fs::create_directories(dir / "Lists");
      ASSERT_TRUE(WriteFileBytes(dir / "Config.ini", "from an earlier version"));
      ASSERT_TRUE(WriteFileBytes(
          dir / "Paks/A.PAK",
          ArchiveOf({"DATA\\A.TXT", "DATA\\SUB\\B.TXT", "DATA\\SUB\\C.TXT", "SOUND\\FX\\DOOR.WAV",
                     "SOUND\\FX\\BELL.WAV", "CONFIG.INI", "CAF\xC9\\\x8CUVRE.TXT",
                     "CAF\xC9\\NA\xCFVE\x80.TXT", "\x81-\x9F.BIN"},
                    "A")));
      // A later archive holds some of them again, and so replaces their files.
      ASSERT_TRUE(WriteFileBytes(dir / "Paks/b.pak",
                                 ArchiveOf({"DATA\\A.TXT", "CONFIG.INI", "CAF\xC9\\\x8CUVRE.TXT"},
                                           "B")));
      ASSERT_TRUE(WriteFileBytes(dir / "Lists/names.txt", nameFile.Bytes));
    };
    ExpectTheSameRun(makeInputs, VENDLE_NATIVE, VENDLE_UNDER_TEST,
                     {"PAKS/*.pak", "/names=lists/NAMES.TXT"});
  }
}

// Names that Windows cannot hold as written: trailing dots and spaces, which both drop,
// and characters no Windows name can hold, which both refuse.
TEST(CrossSystem, NamesWindowsCannotHoldGiveTheSameTreeAndText) {
  const std::vector<std::string> names = {"readme.txt.", "notes ",    "x/ /y",   "Dir. /f.txt",
                                          "a?b.txt",     "c<d>.txt",  "e|\"f",   "k*",
                                          "tab\tname",   "sub/...",   "readme.txt"};
  auto makeVendleInputs = [&](const TTempDir& dir) {
    std::vector<std::string> normalised;
    std::string nameFile;
    for (std::string name : names) {
      nameFile += name + "\n";
      std::replace(name.begin(), name.end(), '/', '\\');
      for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      normalised.push_back(name);
    }
    ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", ArchiveOf(normalised, "A")));
    ASSERT_TRUE(WriteFileBytes(dir / "names.txt", nameFile));
  };
  ExpectTheSameRun(makeVendleInputs, VENDLE_NATIVE, VENDLE_UNDER_TEST,
                   {"A.PAK", "/names=names.txt"});
  auto makeLirrupInputs = [](const TTempDir& dir) {
    TRwsStream stream;
    for (const char* name : {"a?b", "Dot. ", "tab\tx", "c<d>", "Fine"}) {
      TRwsTrack track;
      track.Name = name;
      track.Data = ConstantAdpcmBlock({100});
      stream.Tracks.push_back(track);
    }
    ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
  };
  ExpectTheSameRun(makeLirrupInputs, LIRRUP_NATIVE, LIRRUP_UNDER_TEST, {"S.RWS"});
}

TEST(CrossSystem, LirrupMakesTheSameTracks) {
  auto makeInputs = [](const TTempDir& dir) {
    TRwsStream stream;
    int base = 0;
    for (const char* name : {"Intro", "INTRO", "Caf\xE9 \x80", "Theme", "music\\Na\xEFve"}) {
      TRwsTrack track;
      track.Name = name;
      track.ClusterDataSize = 36;
      track.Data = ConstantAdpcmBlock({static_cast<int16_t>(base += 100)});
      stream.Tracks.push_back(track);
    }
    ASSERT_TRUE(WriteFileBytes(dir / "theme.WAV", "from an earlier version"));
    fs::create_directories(dir / "Music");
    ASSERT_TRUE(WriteFileBytes(dir / "Music/S.RWS", RwsFile(stream)));
  };
  ExpectTheSameRun(makeInputs, LIRRUP_NATIVE, LIRRUP_UNDER_TEST, {"music/*.rws"});
}

}  // namespace
