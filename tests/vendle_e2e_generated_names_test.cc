// "/generatenames=": the names an archive's entries give each other, found in their data
// and derived from the names known, written in the order found; fed back as a name file
// they name the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace {

using TLines = std::vector<std::string>;

std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

std::string Listing(uint32_t hash, const std::string& name) {
  return "  " + HexOf(hash) + " " + name;
}

struct VendleGeneratedNames : testing::Test {
  TTempDir Dir;
  // A script naming a sound and a piece of music, a map naming a texture (UTF-16) and a
  // model in the second archive (NUL-terminated), a voice line in another language folder
  // and a second piece of music: the name file knows the script and the English voice.
  std::vector<TPakEntry> First = {
      PakEntry("scripts/level1.txt",
               "sound \"C:\\game\\data\\sound\\fx\\door.wav\"\r\nmusic = music/theme_01.ogg\r\n",
               true),
      PakEntry("sound/fx/door.wav", "RIFF door", false),
      PakEntry("music/theme_01.ogg", "OggS one", true),
      PakEntry("maps/level1.bin",
               std::string("\x02\x00\x10\x00", 4) + Utf16("textures\\wall.dds") +
                   std::string("\x00\x00\x07\x00", 4) + "models/crate.mdl" + '\0' + "\xFF\xFE",
               true),
      PakEntry("textures/wall.dds", "DDS wall", false),
      PakEntry("voice/english/hello.wav", "RIFF hello", false),
      PakEntry("voice/french/hello.wav", "RIFF bonjour", false),
      PakEntry("music/theme_02.ogg", "OggS two", true),
  };
  std::vector<TPakEntry> Second = {
      PakEntry("models/crate.mdl", "MDL crate", true),
      PakEntry("secret.bin", "named nowhere", false),
  };
  const std::string Found =
      "sound\\fx\\door.wav\n"
      "music/theme_01.ogg\n"
      "textures\\wall.dds\n"
      "voice/french/hello.wav\n"
      "music/theme_02.ogg\n"
      "models/crate.mdl\n";

  void SetUp() override {
    ASSERT_TRUE(WriteFileBytes(Dir / "A.PAK", BuildPak(First)));
    ASSERT_TRUE(WriteFileBytes(Dir / "B.PAK", BuildPak(Second)));
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt", "scripts/level1.txt\nvoice/english/hello.wav\n"));
  }
};

}  // namespace

TEST_F(VendleGeneratedNames, FindsTheNamesTheEntriesGiveEachOtherAndFeedsThemBack) {
  RunVendle(Dir.Path, {"*.PAK", "/names=names.txt", "/generatenames=found.txt"});
  EXPECT_EQ(ReadFileBytes(Dir / "found.txt"), Found);

  // The second run, with both name files, extracts under the found names.
  ASSERT_TRUE(WriteFileBytes(Dir / "all.txt", ReadFileBytes(Dir / "names.txt") + Found));
  TLines lines = RunVendle(Dir.Path, {"*.PAK", "/names=all.txt", "/generatenames=again.txt"});
  EXPECT_EQ(lines, (TLines{
                       "A.PAK",
                       Listing(First[0].NameHash, "scripts/level1.txt"),
                       Listing(First[1].NameHash, "sound\\fx\\door.wav"),
                       Listing(First[2].NameHash, "music/theme_01.ogg"),
                       Listing(First[3].NameHash, "A.PAK_" + HexOf(First[3].NameHash) + ".dat"),
                       Listing(First[4].NameHash, "textures\\wall.dds"),
                       Listing(First[5].NameHash, "voice/english/hello.wav"),
                       Listing(First[6].NameHash, "voice/french/hello.wav"),
                       Listing(First[7].NameHash, "music/theme_02.ogg"),
                       "B.PAK",
                       Listing(Second[0].NameHash, "models/crate.mdl"),
                       Listing(Second[1].NameHash, "B.PAK_" + HexOf(Second[1].NameHash) + ".dat"),
                   }));
  EXPECT_EQ(ReadFileBytes(Dir / "sound/fx/door.wav"), "RIFF door");
  EXPECT_EQ(ReadFileBytes(Dir / "textures/wall.dds"), "DDS wall");
  EXPECT_EQ(ReadFileBytes(Dir / "music/theme_02.ogg"), "OggS two");
  EXPECT_EQ(ReadFileBytes(Dir / "models/crate.mdl"), "MDL crate");
  // Nothing is left that the data or the names could give.
  EXPECT_EQ(ReadFileBytes(Dir / "again.txt"), "");
}

TEST_F(VendleGeneratedNames, ListModeFindsTheSameNamesWithoutWritingEntries) {
  TLines lines =
      RunVendle(Dir.Path, {"*.PAK", "/list", "/names=names.txt", "/generatenames=found.txt"});
  EXPECT_EQ(lines.size(), 1u + First.size() + 1u + Second.size());
  EXPECT_EQ(ReadFileBytes(Dir / "found.txt"), Found);
  EXPECT_EQ(TreeOf(Dir), (TLines{"A.PAK", "B.PAK", "found.txt", "names.txt"}));
}

TEST_F(VendleGeneratedNames, NamesEntriesThatSkipUnknownLeavesUnread) {
  // Unknown entries are not read, so only the known script's strings count, and the
  // derivations of the known names.
  RunVendle(Dir.Path, {"A.PAK", "/names=names.txt", "/skipunknown", "/generatenames=found.txt"});
  EXPECT_EQ(ReadFileBytes(Dir / "found.txt"),
            "sound\\fx\\door.wav\n"
            "music/theme_01.ogg\n"
            "voice/french/hello.wav\n"
            "music/theme_02.ogg\n");
}

namespace {

// Entries that name each other the ways game data hides names: relative to the naming
// entry's folder, bare, in a folder's file table, under a source extension, as a number
// pattern, escaped in JSON, after a length that nothing cuts, under a language code, and
// in the last archive for an entry of the first.
struct VendleHiddenNames : testing::Test {
  TTempDir Dir;
  std::vector<TPakEntry> First = {
      PakEntry("models\\ship\\hull.mat", "skin = \"skins\\hull.dds\"\r\n", true),
      PakEntry("models\\ship\\skins\\hull.dds", "DDS hull", false),
      PakEntry("sound\\fx\\door.wav", "RIFF door", false),
      PakEntry("sound\\list.lst", "bell.wav\r\n", true),
      PakEntry("sound\\fx\\bell.wav", "RIFF bell", false),
      PakEntry("music\\index.idx",
               std::string("music\\town\\\0theme.ogg\0\0\0", 24), true),
      PakEntry("music\\town\\theme.ogg", "OggS theme", false),
      PakEntry("ui\\title.dds", "DDS title", false),
      PakEntry("scripts\\main.lua",
               "LoadTexture(\"ui\\logo.tga\")\r\n"
               "texture \"ui\\banner\"\r\n"
               "anim \"anim\\run_%02d.tga\"\r\n"
               "{\"icon\": \"ui\\\\icons\\\\map.dds\"}\r\n"
               "Say(\"voice\\en\\hi.wav\")\r\n",
               true),
      PakEntry("ui\\logo.dds", "DDS logo", false),
      PakEntry("ui\\banner.dds", "DDS banner", false),
      PakEntry("anim\\run_00.tga", "TGA 0", false),
      PakEntry("anim\\run_01.tga", "TGA 1", false),
      PakEntry("ui\\icons\\map.dds", "DDS map", false),
      PakEntry("voice\\en\\hi.wav", "RIFF hi", false),
      PakEntry("voice\\de\\hi.wav", "RIFF hallo", false),
      PakEntry("props\\list.lay", std::string("\x0F") + "props\\crate.mdl" + "Zq\x01", true),
      PakEntry("props\\crate.mdl", "MDL crate", true),
      PakEntry("sound\\fx\\gong.wav", "RIFF gong", false),
  };
  std::vector<TPakEntry> Last = {
      PakEntry("patch\\fix.lua", "PlaySound(\"sound\\fx\\gong.wav\")\r\n", true),
      PakEntry("nothing.bin", "named nowhere", false),
  };
  // The strings as found, then the guesses in their order: the known names' derivations,
  // the guesses from each entry's own strings (read from its folder, its folder table
  // joined with its file names, a path without extension under a known one), the other
  // strings' derivations, the bare names under the folders; the last archive's string for
  // the first archive's entry at the end.
  const std::string Found =
      "ui\\icons\\map.dds\n"
      "voice\\en\\hi.wav\n"
      "props\\crate.mdl\n"
      "voice\\de\\hi.wav\n"
      "models\\ship\\skins\\hull.dds\n"
      "music\\town\\theme.ogg\n"
      "ui\\banner.dds\n"
      "ui\\logo.dds\n"
      "anim\\run_00.tga\n"
      "anim\\run_01.tga\n"
      "sound\\fx\\bell.wav\n"
      "sound\\fx\\gong.wav\n";

  void SetUp() override {
    ASSERT_TRUE(WriteFileBytes(Dir / "A.PAK", BuildPak(First)));
    ASSERT_TRUE(WriteFileBytes(Dir / "B.PAK", BuildPak(Last)));
    ASSERT_TRUE(WriteFileBytes(Dir / "names.txt",
                               "models\\ship\\hull.mat\nsound\\fx\\door.wav\nscripts\\main.lua\n"
                               "ui\\title.dds\npatch\\fix.lua\n"));
  }
};

}  // namespace

TEST_F(VendleHiddenNames, FindsNamesHiddenEveryWayAndFeedsThemBack) {
  RunVendle(Dir.Path, {"*.PAK", "/list", "/names=names.txt", "/generatenames=found.txt"});
  EXPECT_EQ(ReadFileBytes(Dir / "found.txt"), Found);
  ASSERT_TRUE(WriteFileBytes(Dir / "all.txt", ReadFileBytes(Dir / "names.txt") + Found));
  TLines lines = RunVendle(Dir.Path, {"*.PAK", "/names=all.txt", "/generatenames=again.txt"});
  // Every entry is extracted under its name but the three lists, which nothing names.
  const std::vector<uint32_t> nameless = {First[3].NameHash, First[5].NameHash,
                                          First[16].NameHash};
  for (const TPakEntry& entry : First) {
    bool generated = std::count(lines.begin(), lines.end(),
                                Listing(entry.NameHash,
                                        "A.PAK_" + HexOf(entry.NameHash) + ".dat")) != 0;
    EXPECT_EQ(generated, std::count(nameless.begin(), nameless.end(), entry.NameHash) != 0)
        << HexOf(entry.NameHash);
  }
  EXPECT_EQ(ReadFileBytes(Dir / "models/ship/skins/hull.dds"), "DDS hull");
  EXPECT_EQ(ReadFileBytes(Dir / "music/town/theme.ogg"), "OggS theme");
  EXPECT_EQ(ReadFileBytes(Dir / "voice/de/hi.wav"), "RIFF hallo");
  EXPECT_EQ(ReadFileBytes(Dir / "sound/fx/gong.wav"), "RIFF gong");
  EXPECT_EQ(ReadFileBytes(Dir / "B.PAK_" + HexOf(Last[1].NameHash) + ".dat"), "named nowhere");
  EXPECT_EQ(ReadFileBytes(Dir / "again.txt"), "");
}

TEST(VendleGeneratedNamesEncoding, WritesFoundNamesInTheSystemsTextEncoding) {
  TTempDir dir;
  // The data names the entry in Windows-1252, as the archives hash it (upper-cased: the
  // fixture's hash leaves bytes above 0x7F as they are).
  TPakEntry script = PakEntry("menu.txt", "icon = \"ui\\caf\xE9.dds\"", false);
  TPakEntry icon = PakEntry("UI\\CAF\xC9.DDS", "DDS", false);
  ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", BuildPak({script, icon})));
  RunVendle(dir.Path, {"A.PAK", "/generatenames=found.txt"});
  EXPECT_EQ(ReadFileBytes(dir / "found.txt"),
            kUnderWindows ? "ui\\caf\xE9.dds\n" : "ui\\caf\xC3\xA9.dds\n");
  // Read back as a name file, the line names the entry.
  EXPECT_EQ(RunVendle(dir.Path, {"A.PAK", "/names=found.txt", "/skipunknown", "/list"}),
            (TLines{"A.PAK",
                    Listing(icon.NameHash, kUnderWindows ? std::string("ui\\caf\xE9.dds")
                                                         : std::string("ui\\caf\xC3\xA9.dds"))}));
}

TEST(VendleGeneratedNamesThreads, WorkersFindWhatTheSequentialRunFinds) {
  // Scripts that name the entries after them, slow ones first, and two spellings of one
  // name in two scripts: the spelling of the earlier script is the one found.
  std::vector<TPakEntry> entries;
  for (int i = 0; i < 120; ++i) {
    std::string script;
    if (i % 10 == 0 || i == 3)
      for (int k = 0; k < 20000; ++k) script += "filler line " + std::to_string(k) + "\n";
    script += "load \"data\\asset" + std::to_string(i) + ".bin\"\n";
    if (i == 3) script += "music = Music/Theme.ogg\n";
    if (i == 4) script += "music = MUSIC\\THEME.OGG\n";
    entries.push_back(PakEntry("script" + std::to_string(i) + ".txt", script, i % 2 == 0));
    entries.push_back(PakEntry("data\\asset" + std::to_string(i) + ".bin", "asset", false));
  }
  entries.push_back(PakEntry("music\\theme.ogg", "OggS", false));
  std::string archive = BuildPak(entries);
  TTempDir sequentialDir;
  ASSERT_TRUE(WriteFileBytes(sequentialDir / "A.PAK", archive));
  std::vector<std::string> args = {"A.PAK", "/generatenames=found.txt"};
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  std::string found = ReadFileBytes(sequentialDir / "found.txt");
  EXPECT_NE(found.find("data\\asset119.bin\n"), std::string::npos);
  EXPECT_NE(found.find("Music/Theme.ogg\n"), std::string::npos);
  for (const char* threads : {"2", "8"}) {
    TTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "A.PAK", archive));
    EXPECT_EQ(RunVendle(dir.Path, args, std::string("VENDLE_THREADS=") + threads), sequential)
        << threads << " threads";
    EXPECT_EQ(ReadFileBytes(dir / "found.txt"), found) << threads << " threads";
  }
}
