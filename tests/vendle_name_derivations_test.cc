// The names derived from a known name: language variants, extension variants, numbered
// siblings, each in its order and within its bounds.
#include <gtest/gtest.h>

#include "name_derivations.h"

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

TEST(ExtensionVariants, SwapsTheLastComponentsExtension) {
  const TNames extensions = {"wav", "OGG", "dds", "mp3"};
  auto variants = [&](const std::string& name) {
    return Collect(
        [&](const TTakeName& take) { return ExtensionVariants(name, extensions, take); });
  };
  EXPECT_EQ(variants("sound/door.WAV"),
            (TNames{"sound/door.OGG", "sound/door.dds", "sound/door.mp3"}));
  EXPECT_EQ(variants("a.b/c.tar.gz"),
            (TNames{"a.b/c.tar.wav", "a.b/c.tar.OGG", "a.b/c.tar.dds", "a.b/c.tar.mp3"}));
  EXPECT_EQ(variants("a.b/noextension"), TNames{});
  EXPECT_EQ(variants("dot."), (TNames{"dot.wav", "dot.OGG", "dot.dds", "dot.mp3"}));
  EXPECT_EQ(ExtensionOf("a.b\\c.Tga"), "Tga");
  EXPECT_EQ(ExtensionOf("a.b\\c"), "");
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
