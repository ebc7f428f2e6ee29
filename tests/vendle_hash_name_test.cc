// The path hash and the normalised form it is computed on.
#include <gtest/gtest.h>

#include "names/hash_name.h"
#include "pak_writer.h"

TEST(HashName, MatchesKnownValues) {
  const struct {
    std::string Name;
    uint32_t Hash;
  } cases[] = {
      {"ABC", 0x00112752},
      {"A\\B", 0x0011349F},
      {"", 0},
      {"\xC9", 0xFFFFFFC9},     // bytes above 0x7F count as negative
      {"A\xC9", 0x0000210C},
      {std::string(1, '\0'), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HashName(c.Name), c.Hash) << c.Name;
}

TEST(NormaliseName, TurnsSlashesAndUpperCasesOnly) {
  const struct {
    std::string Name;
    std::string Normalised;
  } cases[] = {
      {"a/b.txt", "A\\B.TXT"},
      {"A\\B.TXT", "A\\B.TXT"},
      {" lead and trail. ", " LEAD AND TRAIL. "},
      {"x=y;z", "X=Y;Z"},
      {"caf\xE9/\xFF\x9A", "CAF\xC9\\\x9F\x8A"},  // Windows-1252 letters
      {"\xF7\xDF\xB5", "\xF7\xDF\xB5"},           // division sign, sharp s, micro: no upper case
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseName(c.Name), c.Normalised) << c.Name;
}

TEST(HashName, AgreesWithTheFixtureWriter) {
  // The end-to-end tests build archives with the fixture's own hash; both must agree.
  for (const char* name : {"sound/fx/door.wav", "Data\\Tables\\Powers.csv", "a b.c",
                           "MUSIC\\\xC9\xF7\xB5_THEME_01.OGG"})
    EXPECT_EQ(HashName(NormaliseName(name)), PakNameHash(name)) << name;
}

TEST(PathHash, EqualsTheHashOfTheNormalisedName) {
  // Every byte on its own, then names mixing slashes, cases and bytes above 0x7F.
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) names.emplace_back(1, static_cast<char>(b));
  for (const char* name : {"", "a/b.txt", "Sound\\FX/door.WAV", "caf\xE9/\xFF\x9A\xF7", " . "})
    names.emplace_back(name);
  for (const std::string& name : names)
    EXPECT_EQ(PathHash(name), HashName(NormaliseName(name))) << name;
}
