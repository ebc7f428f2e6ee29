// The name generator: one name per unnamed entry, the first candidate found, in the order
// added; found strings before derivations; the false-match budget and its arithmetic.
#include <gtest/gtest.h>

#include "byte_writer.h"
#include "hash_name.h"
#include "name_generator.h"
#include "temp_dir.h"

namespace {

using TNames = std::vector<std::string>;

void Keep(TNameGenerator& generator, const TNames& texts) {
  std::vector<TPathString> strings;
  for (const std::string& text : texts) strings.push_back({text, PathHash(text)});
  KeepPathStrings(generator, strings);
}

std::vector<uint32_t> Hashes(const TNames& names) {
  std::vector<uint32_t> hashes;
  for (const std::string& name : names) hashes.push_back(PathHash(name));
  return hashes;
}

// `n` in letters, so that the name has no digits to derive siblings from.
std::string Letters(size_t n) {
  std::string out;
  do out += static_cast<char>('a' + n % 26);
  while ((n /= 26) != 0);
  return out;
}

}  // namespace

TEST(GenerateNames, NamesEachEntryOnceWithTheFirstStringFoundInTheOrderFound) {
  TNameGenerator generator;
  Keep(generator, {"unrelated.txt", "b/Second.wav", "a/first.wav", "B\\SECOND.WAV"});
  // Directory order is not the order added; a hash twice in the directory is one entry's.
  EXPECT_EQ(GenerateNames(generator,
                          Hashes({"b/second.wav", "x/unknown.bin", "a/first.wav", "b/second.wav"}),
                          nullptr),
            (TNames{"b/Second.wav", "a/first.wav"}));
  // Strings of earlier archives name entries of later ones too.
  Keep(generator, {"c/third.wav"});
  EXPECT_EQ(GenerateNames(generator, Hashes({"c/third.wav", "a/first.wav"}), nullptr),
            (TNames{"a/first.wav", "c/third.wav"}));
  EXPECT_EQ(GenerateNames(generator, {}, nullptr), TNames{});
}

TEST(GenerateNames, DerivesFromKnownNamesFirstAndFromWhatItFinds) {
  TNameGenerator generator;
  NoteNamedEntry(generator, "voice/english/line_01.wav");
  NoteNamedEntry(generator, "music/theme.ogg");
  Keep(generator, {"voice/english/line_01.wav", "anim/walk_1.tga"});
  TNames unnamed = {"anim/walk_2.tga",          "voice/french/line_01.wav",
                    "voice/french/line_02.wav", "voice/english/line_01.ogg",
                    "music/theme.wav",          "anim/walk_3.ogg",
                    "never/derived.bin"};
  // The known names' variants come first (each name's languages, extensions, siblings, a
  // found name's own variants as soon as it is found), then the found strings' variants.
  EXPECT_EQ(GenerateNames(generator, Hashes(unnamed), nullptr),
            (TNames{"voice/french/line_01.wav", "voice/english/line_01.ogg", "music/theme.wav",
                    "voice/french/line_02.wav", "anim/walk_2.tga"}));
  // What an archive's derivations found, later archives try as it is.
  EXPECT_EQ(GenerateNames(generator, Hashes({"anim/walk_2.tga", "anim/walk_3.ogg"}), nullptr),
            TNames{"anim/walk_2.tga"});
}

TEST(GenerateNames, DerivesFromTheNameFileLinesOnceForTheRunAndInEveryArchive) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", "voice/english/a_1.wav\nmusic/x.ogg\n"));
  TNameTable table;
  ASSERT_TRUE(LoadNameFile(dir / "names.txt", table));
  TNameGenerator generator;
  NoteNamedEntry(generator, "music/x.ogg");  // named an entry: derived from as a known name
  EXPECT_EQ(GenerateNames(generator, Hashes({"nothing.bin"}), &table), TNames{});
  EXPECT_TRUE(generator.LinesDerived);
  const size_t derived = generator.LineCandidates.Candidates.size();
  // The line that named nothing: 19 other language names, the known extension and the two
  // more that tools make of wav files, 9 siblings; nothing of the named line.
  EXPECT_EQ(derived, 31u);
  // A later archive looks the same derivations up; a hit's own derivations follow it
  // before the next hit.
  EXPECT_EQ(GenerateNames(generator,
                          Hashes({"voice/english/a_2.wav", "voice/czech/a_2.wav",
                                  "voice/czech/a_1.wav"}),
                          &table),
            (TNames{"voice/czech/a_1.wav", "voice/czech/a_2.wav", "voice/english/a_2.wav"}));
  EXPECT_EQ(generator.LineCandidates.Candidates.size(), derived);
  // Within the budget only: with no room left, no line candidate is tried.
  generator.Budget.Spent = kFalseMatchLimit - 1;
  EXPECT_EQ(GenerateNames(generator, Hashes({"voice/english/a_3.wav"}), &table), TNames{});
}

TEST(GenerateNames, SpendsDerivationsOnlyWithinTheBudgetButAlwaysTriesFoundStrings) {
  TNameGenerator generator;
  NoteNamedEntry(generator, "a/b_1.txt");
  Keep(generator, {"found.txt"});
  TNames unnamed = {"a/b_2.txt", "found.txt"};
  // One unnamed entry left after the found string: one more candidate would reach a half.
  generator.Budget.Spent = kFalseMatchLimit - 2 - 1;
  EXPECT_EQ(GenerateNames(generator, Hashes(unnamed), nullptr), TNames{"found.txt"});
  generator.Budget.Spent = 0;
  EXPECT_EQ(GenerateNames(generator, Hashes(unnamed), nullptr), (TNames{"found.txt", "a/b_2.txt"}));
}

TEST(FalseMatchBudget, CountsCandidatesTimesUnnamedEntriesInUnitsOfTwoToTheMinus32) {
  TFalseMatchBudget budget;
  SpendAlways(budget, 1 << 10, 1 << 20);
  EXPECT_EQ(ExpectedFalseMatches(budget), 0.25);
  EXPECT_TRUE(TrySpend(budget, (uint64_t{1} << 30) - 1));
  EXPECT_EQ(budget.Spent, kFalseMatchLimit - 1);
  EXPECT_FALSE(TrySpend(budget, 1));  // would reach one half
  EXPECT_TRUE(TrySpend(budget, 0));
  EXPECT_EQ(budget.Spent, kFalseMatchLimit - 1);
  TFalseMatchBudget batch;
  batch.Spent = kFalseMatchLimit - 10;
  EXPECT_EQ(SpendUpTo(batch, 100, 3), 3u);  // a fourth would reach one half
  EXPECT_EQ(batch.Spent, kFalseMatchLimit - 1);
  EXPECT_EQ(SpendUpTo(batch, 100, 1), 0u);
  SpendAlways(budget, UINT32_MAX, UINT32_MAX);  // found strings count beyond the limit
  SpendAlways(budget, UINT32_MAX, UINT32_MAX);
  EXPECT_EQ(budget.Spent, UINT64_MAX);
  EXPECT_FALSE(TrySpend(budget, 0));
}

TEST(KeepPathStrings, KeepsNoStringAfterTheFirstThatFindsNoRoom) {
  TNameGenerator generator;
  generator.KeptStringLimit = 1 << 20;
  size_t count = 0;
  while (!generator.StringsFull) {
    std::vector<std::string> batch;
    for (int i = 0; i < 1000; ++i) batch.push_back(Letters(count++) + std::string(250, 'x'));
    Keep(generator, batch);
  }
  EXPECT_GT(generator.Strings.size(), (1u << 20) / 512);
  EXPECT_LT(generator.Strings.size(), count);
  Keep(generator, {"late.txt"});
  std::string early = Letters(7) + std::string(250, 'x');
  EXPECT_EQ(GenerateNames(generator, Hashes({"late.txt", early}), nullptr), TNames{early});
}
