// Matching a file name against the last component of a mask.
#include <gtest/gtest.h>

#include "wildcard.h"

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
    {"?", "", false},                      // `?` is exactly one byte
    {"?", "AB", false},
    {"D?TA.*", "DATA.PAK", true},
    {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
    {"*A*A*A*B", "XAYAZAB", true},
    {"**.PAK", "X.PAK", true},
    {"*.*", "NOEXT", false},
    {"", "", true},
    {"", "A", false},
    {"\xE9T\xC9*", "\xC9t\xE9.rws", true},  // Windows-1252 letters fold too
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

}  // namespace
