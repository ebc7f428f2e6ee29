// The names derived from a known name: language variants, extension variants, numbered
// siblings, each in its order and within its bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "generator/name_derivations.h"
#include "names/hash_name.h"

namespace {

using TNames = std::vector<std::string>;

TNames Collect(const std::function<bool(const TTakeName&)>& derive, size_t stopAfter = SIZE_MAX) {
  TNames names;
  bool finished = derive([&](const std::string& name) {
    names.push_back(name);
    return names.size() < stopAfter;
  });
  EXPECT_EQ(finished, names.size() < stopAfter);
  return names;
}

TNames Languages(const std::string& name) {
  return Collect([&](const TTakeName& take) { return LanguageVariants(name, take); });
}

// `pattern` with each of the other nine language names for "@", in their order.
TNames EachOtherLanguage(const std::string& pattern, const std::string& own,
                         std::string (*inCase)(const char*)) {
  TNames names;
  for (const char* language : kLanguageNames) {
    if (own == language) continue;
    std::string name = pattern;
    name.replace(name.find('@'), 1, inCase(language));
    names.push_back(name);
  }
  return names;
}

std::string Upper(const char* word) { return word; }
std::string Lower(const char* word) {
  std::string out = word;
  for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
  return out;
}
std::string Capitalised(const char* word) { return word[0] + Lower(word + 1); }

}  // namespace

TEST(LanguageVariants, ReplacesAWholeLanguageWordInTheCaseItIsWritten) {
  EXPECT_EQ(Languages("sound/english/hello.wav"),
            EachOtherLanguage("sound/@/hello.wav", "ENGLISH", Lower));
  EXPECT_EQ(Languages("MENU\\TITLE_GERMAN.DDS"),
            EachOtherLanguage("MENU\\TITLE_@.DDS", "GERMAN", Upper));
  EXPECT_EQ(Languages("text/Intro-French-2.txt"),
            EachOtherLanguage("text/Intro-@-2.txt", "FRENCH", Capitalised));
  EXPECT_EQ(Languages("Polish.dat"), EachOtherLanguage("@.dat", "POLISH", Capitalised));
  // Mixed case is written upper-case.
  EXPECT_EQ(Languages("a/sPanish/b"), EachOtherLanguage("a/@/b", "SPANISH", Upper));
  // Two language words: the variants of the first, then of the second.
  TNames both = EachOtherLanguage("@/italian.txt", "CZECH", Lower);
  TNames second = EachOtherLanguage("czech/@.txt", "ITALIAN", Lower);
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(Languages("czech/italian.txt"), both);
  // Inside a longer word it is no language name.
  for (const char* name : {"englishman.txt", "sound/xgerman/a.wav", "russians/a", "a.b"})
    EXPECT_EQ(Languages(name), TNames{}) << name;
  EXPECT_EQ(Collect([](const TTakeName& take) { return LanguageVariants("english", take); }, 3),
            (TNames{"japanese", "czech", "russian"}));
}

TEST(LanguageVariants, ReplacesCodesAndLocalesByTheOthersOfTheirForm) {
  auto first = [](const std::string& name, size_t n) {
    return Collect([&](const TTakeName& take) { return LanguageVariants(name, take); }, n);
  };
  const struct {
    std::string Name;
    size_t Count;     // of all variants
    TNames First;     // the first of them
  } cases[] = {
      {"sound/en/door.wav", 19, {"sound/ja/door.wav", "sound/cs/door.wav"}},
      {"menu_DE.dds", 19, {"menu_JA.dds", "menu_CS.dds"}},
      {"text/eng/intro.txt", 24, {"text/jpn/intro.txt", "text/ces/intro.txt"}},
      // A locale: its code as a code (19), then the locale by the other locales (23).
      {"loc/pt-BR/a.txt", 19 + 23, {"loc/ja-BR/a.txt"}},
      {"loc/en_US.txt", 19 + 23, {"loc/ja_US.txt"}},
      // A further language name, capitalised.
      {"voice/Korean/a.wav", 19, {"voice/Japanese/a.wav", "voice/Czech/a.wav"}},
      // Codes inside longer words, and regions that are no locale, give nothing.
      {"dense/entry/end.wav", 0, {}},
      {"box_en_XX", 19, {"box_ja_XX"}},
  };
  for (const auto& c : cases) {
    TNames all = Languages(c.Name);
    EXPECT_EQ(all.size(), c.Count) << c.Name;
    EXPECT_EQ(first(c.Name, c.First.empty() ? SIZE_MAX : c.First.size()), c.First) << c.Name;
  }
  // The locale variants keep the separator and the case of each part.
  TNames locales = Languages("loc/pt-BR/a.txt");
  EXPECT_NE(std::find(locales.begin(), locales.end(), "loc/pt-PT/a.txt"), locales.end());
  EXPECT_NE(std::find(locales.begin(), locales.end(), "loc/en-US/a.txt"), locales.end());
  EXPECT_EQ(std::find(locales.begin(), locales.end(), "loc/pt_PT/a.txt"), locales.end());
}

TEST(ExtensionVariants, SwapsTheLastComponentsExtension) {
  const TNames extensions = {"wav", "OGG", "dds", "mp3"};
  auto variants = [&](const std::string& name) {
    return Collect(
        [&](const TTakeName& take) { return ExtensionVariants(name, extensions, take); });
  };
  // The extensions seen first, then those tools turn the own one into, in its case.
  EXPECT_EQ(variants("sound/door.WAV"),
            (TNames{"sound/door.OGG", "sound/door.dds", "sound/door.mp3", "sound/door.ADPCM"}));
  EXPECT_EQ(variants("a.b/c.tar.gz"),
            (TNames{"a.b/c.tar.wav", "a.b/c.tar.OGG", "a.b/c.tar.dds", "a.b/c.tar.mp3"}));
  EXPECT_EQ(variants("a.b/noextension"), TNames{});
  EXPECT_EQ(variants("dot."), (TNames{"dot.wav", "dot.OGG", "dot.dds", "dot.mp3"}));
  // Converted extensions apply even when none was seen.
  const struct {
    std::string Name;
    TNames Variants;
  } converted[] = {
      {"walls/brick01.tga", {"walls/brick01.bmp", "walls/brick01.png", "walls/brick01.jpg",
                             "walls/brick01.dds"}},
      {"Ui/Map.DDS", {"Ui/Map.TGA", "Ui/Map.BMP", "Ui/Map.PNG", "Ui/Map.JPG"}},
      {"ai/boss.lua", {"ai/boss.luc", "ai/boss.lub"}},
      {"fx/glow.hlsl", {"fx/glow.fx", "fx/glow.fxo", "fx/glow.cso"}},
      {"cfg/items.xml", {"cfg/items.txt", "cfg/items.bin"}},
      {"sound/door.wav", {"sound/door.ogg", "sound/door.mp3", "sound/door.adpcm"}},
      {"data/blob.dat", {}},
  };
  for (const auto& c : converted)
    EXPECT_EQ(Collect([&](const TTakeName& take) { return ExtensionVariants(c.Name, {}, take); }),
              c.Variants)
        << c.Name;
  EXPECT_EQ(ExtensionOf("a.b\\c.Tga"), "Tga");
  EXPECT_EQ(ExtensionOf("a.b\\c"), "");
}

TEST(NumberPatterns, FillsInTheNumberOfAFormatString) {
  auto numbers = [](const std::string& name) {
    return Collect([&](const TTakeName& take) { return NumberPatterns(name, take); });
  };
  const struct {
    std::string Name;
    size_t Count;
    std::string First, Last;
  } cases[] = {
      {"anim/walk_%02d.tga", 100, "anim/walk_00.tga", "anim/walk_99.tga"},
      {"frame%03d.tga", 1000, "frame000.tga", "frame999.tga"},
      {"f%01d.x", 10, "f0.x", "f9.x"},
      {"shot%d.png", 1000, "shot0.png", "shot999.png"},
      {"shot%i.png", 1000, "shot0.png", "shot999.png"},
      {"no pattern.txt", 0, "", ""},
      {"two%d_%d.txt", 0, "", ""},  // several numbers: no single sequence
      {"pct%s.txt", 0, "", ""},
      {"end%", 0, "", ""},
      {"end%0", 0, "", ""},
  };
  for (const auto& c : cases) {
    TNames all = numbers(c.Name);
    ASSERT_EQ(all.size(), c.Count) << c.Name;
    if (c.Count == 0) continue;
    EXPECT_EQ(all.front(), c.First) << c.Name;
    EXPECT_EQ(all.back(), c.Last) << c.Name;
  }
  EXPECT_EQ(numbers("shot%d.png")[10], "shot10.png");
}

TEST(NumberedSiblings, CountsThroughEveryOtherValueOfTheSameWidth) {
  auto siblings = [](const std::string& name) {
    return Collect([&](const TTakeName& take) { return NumberedSiblings(name, take); });
  };
  TNames frames = siblings("anim/frame_07.tga");
  ASSERT_EQ(frames.size(), 99u);
  EXPECT_EQ(frames[0], "anim/frame_00.tga");
  EXPECT_EQ(frames[6], "anim/frame_06.tga");
  EXPECT_EQ(frames[7], "anim/frame_08.tga");
  EXPECT_EQ(frames[98], "anim/frame_99.tga");
  TNames three = siblings("x999.dat");
  ASSERT_EQ(three.size(), 999u);
  EXPECT_EQ(three[0], "x000.dat");
  EXPECT_EQ(three[998], "x998.dat");
  // Every digit run of the last component in turn; none in folders, none over 3 digits.
  TNames both;
  for (char v = '0'; v <= '9'; ++v)
    if (v != '1') both.push_back(std::string("map2/a") + v + "b3.x");
  for (char v = '0'; v <= '9'; ++v)
    if (v != '3') both.push_back(std::string("map2/a1b") + v + ".x");
  EXPECT_EQ(siblings("map2/a1b3.x"), both);
  EXPECT_EQ(siblings("dir1\\long1234.dat"), TNames{});
  // A run at the top of its width: the family may have grown a digit.
  TNames grown = siblings("anim/x_9.tga");
  ASSERT_EQ(grown.size(), 9u + 90u);
  EXPECT_EQ(grown[8], "anim/x_8.tga");
  EXPECT_EQ(grown[9], "anim/x_10.tga");
  EXPECT_EQ(grown.back(), "anim/x_99.tga");
  EXPECT_EQ(siblings("x99.y").size(), 99u + 900u);
  EXPECT_EQ(siblings("x999.y").size(), 999u);  // no four-digit runs
  EXPECT_EQ(siblings("dir1/plain.dat"), TNames{});
  EXPECT_EQ(Collect([](const TTakeName& take) { return NumberedSiblings("5", take); }, 2),
            (TNames{"0", "1"}));
  // Each digit run's pattern is offered first; a declined one is not counted through.
  TNames patterns;
  TNames taken = Collect([&](const TTakeName& take) {
    return NumberedSiblings("a1b22.x", take, [&](const std::string& pattern) {
      patterns.push_back(pattern);
      return patterns.size() == 2;
    });
  });
  EXPECT_EQ(patterns, (TNames{std::string("a\0b22.x", 7), std::string("a1b\0\0.x", 7)}));
  ASSERT_EQ(taken.size(), 99u);
  EXPECT_EQ(taken[0], "a1b00.x");
}

TEST(RelativeToFolder, ReadsAStringFromTheFolderOfTheEntryItWasFoundIn) {
  const struct {
    std::string Name;    // of the entry the string was found in
    std::string String;
    TNames Candidates;   // all of them, in order
  } cases[] = {
      // Under the folder, then under each folder above it; the root is the string itself.
      {"models\\ships\\hull.mat", "textures\\hull.tga",
       {"models\\ships\\textures\\hull.tga", "models\\textures\\hull.tga"}},
      {"models\\ships\\hull.mat", "..\\..\\textures\\hull.tga", {"textures\\hull.tga"}},
      {"models/ships/hull.mat", "./../rust.tga", {"models/rust.tga", "rust.tga"}},
      {"a\\b\\c\\x.mat", "..\\y.tga", {"a\\b\\y.tga", "a\\y.tga", "y.tga"}},
      // Folded to the folder itself, or above the root: nothing there.
      {"models\\x.mat", "..\\..\\y.tga", {}},
      {"models\\x.mat", "..", {}},
      // From the root or a drive, or found in an entry at the root: nothing to resolve.
      {"models\\x.mat", "\\textures\\y.tga", {}},
      {"models\\x.mat", "C:\\game\\y.tga", {}},
      {"x.mat", "textures\\y.tga", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Collect([&](const TTakeName& take) { return RelativeToFolder(c.Name, c.String, take); }),
              c.Candidates)
        << c.Name << " " << c.String;
  EXPECT_EQ(Collect([](const TTakeName& take) {
              return RelativeToFolder("a/b/c/x.mat", "y.tga", take);
            }, 1),
            TNames{"a/b/c/y.tga"});
}

TEST(DeriveHashedName, GivesTheSameCandidatesWithTheirPathHashes) {
  // Lower case and "/" in the parts around the digits, which the hash normalises; patterns,
  // grown families, language words and extensions too.
  for (const char* name : {"anim/Walk_%02d.tga", "voice/en/line_9.wav", "Frame007b.dds",
                           "sound\\fx\\door%d.ogg", "x/english/a1b22.lua"}) {
    const std::vector<std::string> extensions = {"wav", "DDS"};
    auto newPattern = [](const std::string&) { return true; };
    TNames plain, hashed;
    DeriveName(name, extensions, [&](const std::string& candidate) {
      plain.push_back(candidate);
      return true;
    }, newPattern);
    size_t wrongHashes = 0;
    DeriveHashedName(name, extensions, [&](const TNameParts& candidate, uint32_t hash) {
      hashed.push_back(candidate.Text());
      wrongHashes += hash != PathHash(hashed.back());
      return true;
    }, newPattern);
    EXPECT_GT(plain.size(), 10u) << name;
    EXPECT_EQ(hashed, plain) << name;
    EXPECT_EQ(wrongHashes, 0u) << name;
  }
}
