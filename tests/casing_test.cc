// The ANSI casing of byte strings: ASCII and the letters of the Windows-1252 code page.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct TCaseRow {
  unsigned char Lower;
  unsigned char Upper;
};

// Every pair the code page defines, at its edges.
const TCaseRow kLetterPairs[] = {
    {'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xF6, 0xD6}, {0xF8, 0xD8}, {0xFE, 0xDE},
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
};

TEST(Casing, MapsEveryLetterPairBothWays) {
  for (const TCaseRow& row : kLetterPairs) {
    std::string upper(1, static_cast<char>(row.Lower));
    AnsiUpperCase(upper);
    EXPECT_EQ(static_cast<unsigned char>(upper[0]), row.Upper) << int{row.Lower};
    std::string lower(1, static_cast<char>(row.Upper));
    AnsiLowerCase(lower);
    EXPECT_EQ(static_cast<unsigned char>(lower[0]), row.Lower) << int{row.Upper};
  }
}

TEST(Casing, LeavesEveryOtherByteAlone) {
  // Digits, punctuation, the multiplication and division signs, 0xDF (sharp s has no
  // upper-case form in the code page), control bytes and 0 itself.
  const unsigned char unchanged[] = {0x00, 0x1A, '0', '9', '\\', '/', '.', '_', '@', '[',
                                     '`', '{', 0x80, 0x8B, 0x9B, 0xA0, 0xB5, 0xBF, 0xD7,
                                     0xDF, 0xF7};
  for (unsigned char c : unchanged) {
    std::string upper(1, static_cast<char>(c)), lower(1, static_cast<char>(c));
    AnsiUpperCase(upper);
    AnsiLowerCase(lower);
    EXPECT_EQ(static_cast<unsigned char>(upper[0]), c) << int{c};
    EXPECT_EQ(static_cast<unsigned char>(lower[0]), c) << int{c};
  }
}

TEST(Casing, ConvertsWholeStringsWithEmbeddedZeros) {
  std::string text("sound\\fx\0door.wav", 17);
  AnsiUpperCase(text);
  EXPECT_EQ(text, std::string("SOUND\\FX\0DOOR.WAV", 17));
}

}  // namespace
