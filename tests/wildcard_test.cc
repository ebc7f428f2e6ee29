// Matching a file name against the last component of a mask.
#include <gtest/gtest.h>

#include "platform/posix/name_case.h"
#include "platform/posix/wildcard.h"

namespace {

struct TMatchRow {
  const char* Pattern;
  const char* Name;
  bool Matches;
};

const TMatchRow kMatchRows[] = {
    {"*.PAK", "DATA.PAK", true},
    {"*.PAK", "data.pak", true},           // letters compare case-insensitively
    {"*.pak", "DATA.PAK", true},
    {"*.PAK", "DATA.PAKX", false},
    {"*.PAK", ".PAK", true},               // `*` also matches nothing
    {"*", ".hidden", true},                // a leading dot is an ordinary character
    {"DATA.PAK", "DATA.PAK", true},        // no wildcard: the same matching
    {"DATA.PAK", "DATA.PA", false},
    {"?", "A", true},
    {"?", "", false},                      // `?` is exactly one character
    {"?", "AB", false},
    {"D?TA.*", "DATA.PAK", true},
    {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
    {"*A*A*A*B", "XAYAZAB", true},
    {"**.PAK", "X.PAK", true},
    {"*.*", "NOEXT", false},
    {"", "", true},
    {"", "A", false},
    {"\xC3\xA9T\xC3\x89*", "\xC3\x89t\xC3\xA9.rws", true},  // é and É fold, in UTF-8
    {"\xC5\xA1\xC3\xBF\xC5\x93.*", "\xC5\xA0\xC5\xB8\xC5\x92.PAK", true},  // šÿœ vs ŠŸŒ
    {"?.pak", "\xC3\xA9.pak", true},     // `?` is one character, not one byte
    {"??.pak", "\xC3\xA9.pak", false},
    {"?.pak", "\xE4\xB8\xAD.pak", true},  // a CJK character
    {"\xD0\xB6*", "\xD0\x96.pak", false},  // Cyrillic ж/Ж: no Windows-1252 letters
    {"\xD0\x96*", "\xD0\x96.pak", true},
    {"?.pak", "\xE9.pak", true},          // a byte that is not UTF-8 is one character
    {"?.pak", "\xC3.pak", true},
    {"\xE9*", "\xC9.pak", false},          // and it is not a letter
    {"\xC3\x9F", "SS", false},             // ß has no upper case in the code page
    {"*x", "*ax", true},                   // a `*` in the name is an ordinary character
    {"[AB]", "A", false},                  // brackets are ordinary characters
    {"[AB]", "[ab]", true},
};

TEST(Wildcard, MatchesTableOfMasks) {
  for (const TMatchRow& row : kMatchRows)
    EXPECT_EQ(MatchesWildcard(row.Pattern, row.Name), row.Matches)
        << '"' << row.Pattern << "\" vs \"" << row.Name << '"';
}

TEST(Wildcard, LongAdversarialNameFinishesQuickly) {
  // A naive recursive matcher takes exponential time here.
  std::string name(5000, 'A');
  EXPECT_FALSE(MatchesWildcard("*A*A*A*A*A*A*A*A*A*A*B", name));
}

// Matches are sorted by this form, byte by byte: the order of code points, as an NTFS
// search delivers names.
TEST(Wildcard, UpperCasesUtf8NamesForComparingAndSorting) {
  const struct {
    const char* Name;
    const char* Upper;
  } cases[] = {
      {"data.pak", "DATA.PAK"},
      {"caf\xC3\xA9", "CAF\xC3\x89"},            // é -> É
      {"\xC3\xBF\xC5\xA1\xC5\xBE\xC5\x93", "\xC5\xB8\xC5\xA0\xC5\xBD\xC5\x92"},  // ÿšžœ -> ŸŠŽŒ
      {"\xC3\x9F\xC2\xB5", "\xC3\x9F\xC2\xB5"},       // ß and µ stay
      {"\xD0\xB6\xE4\xB8\xAD", "\xD0\xB6\xE4\xB8\xAD"},  // Cyrillic and CJK stay
      {"a\xE9" "b\xC3", "A\xE9" "B\xC3"},         // bytes that do not decode stay
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCaseUtf8(c.Name), c.Upper) << c.Name;
  // By code point: É (U+00C9) before Ÿ (U+0178) before € (U+20AC), though in Windows-1252
  // Ÿ and € are 0x9F and 0x80.
  EXPECT_LT(UpperCaseUtf8("\xC3\xA9"), UpperCaseUtf8("\xC3\xBF"));
  EXPECT_LT(UpperCaseUtf8("\xC3\xBF"), UpperCaseUtf8("\xE2\x82\xAC"));
}

}  // namespace
