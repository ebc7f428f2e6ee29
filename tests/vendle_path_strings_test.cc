// The path-like strings found in an entry's bytes: where runs are cut, the length bounds,
// the tails and pieces, and both encodings.
#include <gtest/gtest.h>

#include <random>

#include "names/hash_name.h"
#include "generator/path_strings.h"
#include "runs_ended_at_folder.h"

namespace {

std::vector<std::string> Scan(const std::string& data, size_t maxBytes = SIZE_MAX) {
  std::vector<std::string> texts;
  for (const TPathString& found : ScanPathStrings(data.data(), data.size(), maxBytes)) {
    EXPECT_EQ(found.Hash, PathHash(found.Text)) << found.Text;
    texts.push_back(found.Text);
  }
  return texts;
}

std::string Utf16(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

using TTexts = std::vector<std::string>;

}  // namespace

TEST(ScanPathStrings, CutsRunsAndTriesTailsAndPieces) {
  const struct {
    std::string Data;
    TTexts Found;
  } cases[] = {
      // A script line: cut at the quotes, the path and each tail after a separator.
      {"sound \"C:\\game\\data\\sound\\fx\\door.wav\"\r\n",
       {"C:\\game\\data\\sound\\fx\\door.wav", "game\\data\\sound\\fx\\door.wav",
        "data\\sound\\fx\\door.wav", "sound\\fx\\door.wav", "fx\\door.wav", "door.wav"}},
      // Cut at "="; the piece after the space, without it; a tail already found is not
      // repeated.
      {"file = data/x.wav", {" data/x.wav", "x.wav", "data/x.wav"}},
      // Pieces between spaces, each path-like one with its tails.
      {"play music/a.mid then b.mid",
       {"play music/a.mid then b.mid", "a.mid then b.mid", "music/a.mid", "a.mid", "b.mid"}},
      {"a,b;c.txt[d.dds](e/f.tga){g.bmp}<h.x\\y>|i.jpg*j?k.ogg'l.wav'\tm.png",
       {"c.txt", "d.dds", "e/f.tga", "f.tga", "g.bmp", "i.jpg", "k.ogg", "l.wav", "m.png"}},
      // A string ends in an extension of 1 to 8 letters or digits, one of them a letter;
      // the full stop of prose after it is no part of it.
      {"sfx/door x=12.5 v1.0 end. a.mp3 b.abcdefgh c.abcdefghi d.wav. dir.d/x f.12",
       {"a.mp3", "b.abcdefgh", "d.wav"}},
      // A binary record: NUL-terminated names between other bytes; DEL and undefined
      // Windows-1252 codes cut too, other bytes above 0x7F stand in names.
      {std::string("\x01\x02textures\\wall.dds") + '\0' +
           "\xFF\x7F"
           "caf\xE9.txt\x81x.bmp",
       {"textures\\wall.dds", "wall.dds", "caf\xE9.txt", "x.bmp"}},
      // Case and slash variants share a hash: the first one found stands for them.
      {"Door.wav DOOR.WAV", {"Door.wav DOOR.WAV", "Door.wav"}},
      // Nothing that is not path-like: no mark, or too short.
      {"a.b\nc/d\nwords only", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Data), c.Found) << c.Data;
}

TEST(ScanPathStrings, KeepsStringsOfFourTo259Bytes) {
  // "#" stands in paths but in no name, so no length-prefixed string starts among them.
  std::string longest = std::string(253, '#') + "/a.wav";  // 259 bytes
  EXPECT_EQ(Scan("a.bc"), TTexts{"a.bc"});
  EXPECT_EQ(Scan("\n" + longest + "\n"), (TTexts{longest, "a.wav"}));
  // One byte too many: the run is no path, but its pieces between spaces still are.
  EXPECT_EQ(Scan("#" + longest), TTexts{});
  EXPECT_EQ(Scan(std::string(300, 'y') + " sound/b.wav"), (TTexts{"sound/b.wav", "b.wav"}));
}

TEST(ScanPathStrings, UndoesEscapesAndDecorationsAndTakesPathsWithSpacesAfterAKeyword) {
  const struct {
    std::string Data;
    TTexts Found;
  } cases[] = {
      // JSON and C double their backslashes and may escape slashes: the run as it stands,
      // then undone.
      {"{\"sound\": \"sound\\\\fx\\\\door.wav\"}",
       {"sound\\\\fx\\\\door.wav", "\\fx\\\\door.wav", "fx\\\\door.wav", "\\door.wav",
        "door.wav", "sound\\fx\\door.wav", "fx\\door.wav"}},
      {"\"music\\/theme.ogg\"", {"music\\/theme.ogg", "/theme.ogg", "theme.ogg", "music/theme.ogg"}},
      // Prose ends a path with a full stop, "!" or ":"; ")" cuts anyway.
      {"Load ui/menu.dds! Then fx/a.wav: and (b/c.tga).",
       {"ui/menu.dds", "menu.dds", "fx/a.wav", "a.wav", "b/c.tga", "c.tga"}},
      // A keyword, then a path with a space in it: the suffixes after a space that reach
      // over a separator, with their tails.
      {"play sound\\fx\\big door.wav now",
       {"door.wav", "sound\\fx\\big door.wav", "fx\\big door.wav", "big door.wav"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Data), c.Found) << c.Data;
}

TEST(ScanPathStrings, ReadsLengthPrefixedStringsThatNothingCuts) {
  const struct {
    std::string Data;
    TTexts Found;
  } cases[] = {
      // A one-byte length that is printable ("!" is 33) after printable bytes: the run
      // around the dot starts too early, the length tells where the string does.
      {"~~~~!" + std::string("textures\\walls\\stone_wall_01a.dds"),
       {"~~~~!textures\\walls\\stone_wall_01a.dds", "walls\\stone_wall_01a.dds",
        "stone_wall_01a.dds", "textures\\walls\\stone_wall_01a.dds"}},
      // The next record follows at once: "#" (a length) after the extension keeps the run
      // around the dot from ending there, and the length-prefixed string is all there is.
      {std::string("\x0C") + "models\\a.mdl" + "#x", {"models\\a.mdl", "a.mdl"}},
      // A two-byte length, the same.
      {std::string("\x0C\x00", 2) + "models\\b.mdl" + "+y", {"models\\b.mdl", "b.mdl"}},
      // The next record may start with letters that read as more of the extension: the run
      // as it stands, and the string its length tells.
      {std::string("\x0C") + "models\\e.mdl" + "Zq",
       {"models\\e.mdlZq", "e.mdlZq", "models\\e.mdl", "e.mdl"}},
      // A length that does not reach past the dot, or a string of other characters than
      // names hold, is no string.
      {std::string("\x08") + "models\\c.mdl" + "#x", {}},
      {std::string("\x0C") + "models d.mdl" + "#x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Data), c.Found) << c.Data;
}

TEST(FindPathRuns, FindsFoldersAndPathsWithoutExtensionAsNameRuns) {
  auto nameRuns = [](const std::string& data) {
    std::string runs = FindPathRuns(data.data(), data.size());
    TTexts found;
    ForEachNameRun(runs, [&found](std::string_view run) {
      found.emplace_back(run);
      return true;
    });
    // They are no strings of their own.
    ForEachPathString(runs, [](std::string_view text) {
      EXPECT_EQ(text.find(kNameRunMark), std::string_view::npos) << text;
      return true;
    });
    return found;
  };
  const struct {
    std::string Data;
    TTexts Found;
  } cases[] = {
      // An index: folders, then file names; a script naming a texture without its extension.
      {std::string("music\\town\\\0theme.ogg\0", 22), {"music\\town\\"}},
      {"texture \"walls/brick01\" x", {"walls/brick01"}},
      // Cut at what stands in no name; with an extension it is a string, not a name run;
      // a lone separator or digits alone are neither.
      {"a (sound\\fx\\) b", {"sound\\fx\\"}},
      {"sound\\fx\\door.wav", {}},
      {"x / y 12/34 \\", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(nameRuns(c.Data), c.Found) << c.Data;
}

// The data is swept in blocks and a name run is walked in steps of several bytes: a run
// is found once, whole, wherever it starts and ends, at the data's ends too.
TEST(FindPathRuns, FindsRunsWhereverTheyLieInTheData) {
  const std::string folder = "music\\town\\", lastSeparator = "sound/";
  const std::string longPath = "terrain_grass_detail_long\\map_02_variant_of_it_a";
  const std::string path = "sound\\fx\\door.wav";
  for (size_t before = 0; before < 140; ++before) {
    const size_t after = before * 7 % 70;
    const std::string gap(before, '\0'), tail(after, '\0');
    for (const std::string& run : {folder, lastSeparator, longPath}) {
      const std::string data = gap + run + tail;
      const std::string runs = FindPathRuns(data.data(), data.size());
      TTexts found;
      ForEachNameRun(runs, [&found](std::string_view text) {
        found.emplace_back(text);
        return true;
      });
      EXPECT_EQ(found, TTexts{run}) << before << " " << after;
    }
    EXPECT_EQ(Scan(gap + path + tail), (TTexts{path, "fx\\door.wav", "door.wav"}))
        << before << " " << after;
  }
}

TEST(ScanPathStrings, FindsUtf16AtEitherAlignmentAfterTheSingleByteRuns) {
  std::string data =
      std::string("\x05") + Utf16("sound\\fx\\door.wav") + "\x05" + Utf16("menu.dds");
  const TTexts found = {"sound\\fx\\door.wav", "fx\\door.wav", "door.wav", "menu.dds"};
  EXPECT_EQ(Scan(data), found);
  EXPECT_EQ(Scan(std::string("\x01") + data), found);
  // After a NUL-terminated string, its last byte and the NUL look like one more character:
  // the run is tried without it first.
  EXPECT_EQ(Scan(std::string("xx.dat\0", 7) + Utf16("sound\\door.wav")),
            (TTexts{"xx.dat", "sound\\door.wav", "door.wav", "tsound\\door.wav"}));
  // Windows-1252 letters from outside Latin-1 (U+20AC, U+0160) become their bytes; a
  // character outside the set (U+0416) cuts.
  std::string units =
      Utf16("a") + "\xAC\x20" + Utf16(".txt") + "\x16\x04" + "\x60\x01" + Utf16("x/y.z");
  EXPECT_EQ(Scan(units), (TTexts{"a\x80.txt", "\x8Ax/y.z"}));
  // Too short in characters, though its bytes are enough.
  EXPECT_EQ(Scan(Utf16("a.b")), TTexts{});
}

TEST(ScanPathStrings, StopsAddingAtTheByteBound) {
  EXPECT_EQ(Scan("one.txt two.txt three.txt", 7), TTexts{"one.txt two.txt three.txt"});
  EXPECT_EQ(Scan("x one.txt", 0), TTexts{});
}

// The wide sweeps tell most runs from masks of 64 bytes; the plain one walks from every dot
// and separator. On bytes drawn from what runs are made of and cut at (so that runs of
// every length start and end at every offset of a block, at the data's ends too) and on
// random bytes, every sweep the processor has finds the same runs.
TEST(FindPathRuns, EverySweepFindsWhatThePlainOneFinds) {
  std::vector<TSweep> sweeps;
  for (TSweep sweep : {TSweep::Sse2, TSweep::Avx2})
    if (HasSweep(sweep)) sweeps.push_back(sweep);
  if (sweeps.empty()) GTEST_SKIP() << "no wide sweep on this processor";
  const std::string alphabet = std::string("aZq09._-/\\ \"=\x01\xE9", 15) + '\0';
  std::mt19937 random(17);
  std::vector<std::string> inputs = {"", "a/b", std::string(64, 'a') + "/" + std::string(64, 'b')};
  for (int i = 0; i < 3000; ++i) {
    std::string data(random() % 400, '\0');
    const bool bytes = i % 4 == 0;
    for (char& c : data)
      c = bytes ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    inputs.push_back(data);
  }
  // Extensions of every length, the run inside a block, at its end and across blocks.
  for (size_t length = 1; length <= 10; ++length)
    for (size_t at : {1, 20, 45, 50, 54, 60, 63, 64, 127})
      for (const std::string& tail : {std::string(), std::string(1, '\0'), "/" + std::string(200, 'y')})
        inputs.push_back(std::string(at, ' ') + "x\\d." + std::string(length, 'e') + tail);
  for (const std::string& data : inputs)
    for (bool nameRuns : {true, false}) {
      const std::string plain = FindPathRunsWith(TSweep::Plain, data.data(), data.size(), nameRuns);
      for (TSweep sweep : sweeps)
        ASSERT_EQ(FindPathRunsWith(sweep, data.data(), data.size(), nameRuns), plain)
            << "sweep " << static_cast<int>(sweep) << ", " << data.size() << " bytes: "
            << ::testing::PrintToString(data);
    }
}

// Once no folder can be joined, the name runs after the first folder are of no use when the
// first string is a bare name: the sweep may leave them out then, all of them, and no
// other runs. Small inputs are decided at their end, longer ones where the folder or the
// string is found later than it.
TEST(FindPathRuns, EndsTheNameRunsAtTheFirstFolderOnlyWhenTheFirstStringIsBare) {
  const std::string tail("walls\\brick01\0sound\\fx\\\0walls\\stone02\0", 38);
  const std::string far = std::string(5000, ' ') + "walls\\stone02";
  const struct {
    std::string Data;
    std::string NameRuns;
  } cases[] = {
      {std::string("bell.wav\0", 9) + tail,
       std::string("\x01walls\\brick01\0\x01sound\\fx\\\0", 26)},
      {std::string("dir\\bell.wav\0", 13) + tail,
       std::string("\x01walls\\brick01\0\x01sound\\fx\\\0\x01walls\\stone02\0", 41)},
      {tail, std::string("\x01walls\\brick01\0\x01sound\\fx\\\0\x01walls\\stone02\0", 41)},
      // The bare string found after the folder and after runs past it.
      {std::string("sound\\fx\\\0", 10) + far + std::string("\0bell.wav", 9),
       std::string("\x01sound\\fx\\\0", 11)},
  };
  for (const auto& c : cases) {
    const std::string runs = FindPathRuns(c.Data.data(), c.Data.size(), true, true);
    EXPECT_EQ(runs.substr(NameRunsBegin(runs)), c.NameRuns) << ::testing::PrintToString(c.Data);
  }
  std::vector<TSweep> sweeps;
  for (TSweep sweep : {TSweep::Plain, TSweep::Sse2, TSweep::Avx2})
    if (HasSweep(sweep)) sweeps.push_back(sweep);
  const std::string alphabet = std::string("aZq09._-/\\ \"=\x01\xE9", 15) + '\0';
  std::mt19937 random(18);
  size_t endedInputs = 0;  // inputs whose name runs were ended
  for (int i = 0; i < 600; ++i) {
    std::string data(i % 10 == 0 ? 4000 + random() % 9000 : random() % 400, '\0');
    for (char& c : data) c = alphabet[random() % alphabet.size()];
    // Now and then a bare name first, to be taken as the first string.
    if (i % 3 == 0) data.insert(0, std::string("x.wav\0", 6));
    for (TSweep sweep : sweeps) {
      const std::string full = FindPathRunsWith(sweep, data.data(), data.size(), true);
      const std::string ended = FindPathRunsWith(sweep, data.data(), data.size(), true, true);
      if (ended == full) continue;
      ++endedInputs;
      ASSERT_EQ(ended, RunsEndedAtFolder(full)) << "sweep " << static_cast<int>(sweep) << ", "
                                            << ::testing::PrintToString(data);
    }
  }
  // The inputs hold such folders after a bare first string.
  EXPECT_GT(endedInputs, 0u);
}
