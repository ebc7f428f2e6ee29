// The name generator: one name per unnamed entry, the first candidate found, in the order
// added; found strings before derivations; the false-match budget and its arithmetic; the
// hash index and the set of patterns derived from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "byte_writer.h"
#include "names/hash_name.h"
#include "generator/name_generator.h"
#include "generator/pattern_set.h"
#include "temp_dir.h"

namespace {

using TNames = std::vector<std::string>;

// Keeps `texts` as the strings of one entry, the one named `foundIn` when it is given.
void Keep(TNameGenerator& generator, const TNames& texts, const std::string& foundIn = "") {
  std::vector<TPathString> strings;
  for (const std::string& text : texts) strings.push_back({text, PathHash(text)});
  uint32_t entry = PathHash(foundIn);
  KeepPathStrings(generator, strings, foundIn.empty() ? nullptr : &entry);
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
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
  TFileSystemPtr files = NewFileSystem();
  TNameTable table;
  ASSERT_TRUE(LoadNameFile(*files, dir / "names.txt", table));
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

TEST(GenerateNames, StopsTheNameFileLinesCandidatesAtTheirBoundInsideANumberCountedThrough) {
  // Each line gives its 999 siblings; 70 lines give more than the list takes, so that it
  // fills up in the middle of one line's numbers.
  TTempDir dir;
  std::string lines;
  for (int i = 0; i < 70; ++i) (lines += 's') += Letters(i) + "/n_000.dat\n";
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", lines));
  TFileSystemPtr files = NewFileSystem();
  TNameTable table;
  ASSERT_TRUE(LoadNameFile(*files, dir / "names.txt", table));
  TNameGenerator generator;
  NoteNamedEntry(generator, "sa/n_001.dat");  // a known name is no candidate
  EXPECT_EQ(GenerateNames(generator, Hashes({"nothing.bin"}), &table), TNames{});
  const TCandidateList& list = generator.LineCandidates;
  ASSERT_EQ(list.Candidates.size(), kLineCandidates);
  std::unordered_set<uint32_t> seen;
  for (const TKeptString& candidate : list.Candidates) {
    const std::string text = list.Text.substr(candidate.Offset, candidate.Length);
    ASSERT_EQ(candidate.Hash, PathHash(text)) << text;
    ASSERT_TRUE(seen.insert(candidate.Hash).second) << text;
    ASSERT_NE(text, "sa/n_001.dat");
  }
}

TEST(GenerateNames, ReadsStringsFromTheirFolderAndPutsBareNamesUnderTheNamedFolders) {
  TNameGenerator generator;
  for (const char* name : {"models/ships/hull.mat", "sound/fx/door.wav", "textures/misc/rock.dds"})
    NoteNamedEntry(generator, name);
  Keep(generator, {"textures/hull.tga"}, "models/ships/hull.mat");
  Keep(generator, {"bell.wav", "moss.dds"});  // in an entry without a name
  // The string relative to its entry's folder first; then the bare names, under the
  // folders that hold their extension before the others.
  EXPECT_EQ(GenerateNames(generator,
                          Hashes({"sound/moss.dds", "textures/misc/moss.dds", "sound/fx/bell.wav",
                                  "models/ships/textures/hull.tga", "elsewhere/moss.dds"}),
                          nullptr),
            (TNames{"models/ships/textures/hull.tga", "sound/fx/bell.wav",
                    "textures/misc/moss.dds", "sound/moss.dds"}));
  // The folders are those of the archive's own named entries: a later archive without
  // any has none to put the names under.
  EXPECT_EQ(GenerateNames(generator, Hashes({"sound/fx/moss.dds"}), nullptr), TNames{});
}

TEST(NameEarlierArchives, TriesLaterStringsOnEarlierArchivesInWalkOrder) {
  TNameGenerator generator;
  EXPECT_EQ(GenerateNames(generator, Hashes({"sound/a.wav", "sound/b.wav"}), nullptr), TNames{});
  Keep(generator, {"sound/b.wav"});
  EXPECT_EQ(GenerateNames(generator, Hashes({"music/c.ogg"}), nullptr), TNames{});
  Keep(generator, {"music/c.ogg", "Sound/A.wav"});
  EXPECT_EQ(GenerateNames(generator, Hashes({"last.bin"}), nullptr), TNames{});
  // The first archive's names in the order their strings were found, then the second's.
  EXPECT_EQ(NameEarlierArchives(generator), (TNames{"sound/b.wav", "Sound/A.wav", "music/c.ogg"}));
  EXPECT_EQ(NameEarlierArchives(generator), TNames{});
}

TEST(GenerateNames, LeavesTheArchivesAfterANoisyOneTheirShareOfTheBudget) {
  // The first archive: 2^16 entries nothing names, and strings each of whose numbers gives
  // 999 guesses, more than the whole budget allows against that many entries. The second:
  // 2^15 entries and one name whose sibling is the entry's.
  std::vector<uint32_t> first, second;
  for (uint32_t i = 0; i < (1u << 16); ++i) first.push_back(i * 2654435761u);
  for (uint32_t i = 0; i < (1u << 15); ++i) second.push_back(i * 2246822519u + 1);
  second.push_back(PathHash("anim/walk_05.tga"));
  TNames noise;
  for (size_t i = 0; i < 40; ++i) noise.push_back("junk/" + Letters(i) + "_123.dat");
  for (size_t archives : {2, 0}) {
    TNameGenerator generator;
    generator.ArchivesLeft = archives;  // 0: the run does not know how many come
    Keep(generator, noise);
    GenerateNames(generator, first, nullptr);
    NoteNamedEntry(generator, "anim/walk_04.tga");
    std::vector<std::string> names = GenerateNames(generator, second, nullptr);
    EXPECT_EQ(Holds(names, "anim/walk_05.tga"), archives == 2) << archives;
  }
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

TEST(GenerateNames, FindsEveryEntryOfALargeArchiveAmongTheCandidates) {
  // The candidates are looked up in a bit table over the unnamed entries' hashes first: none
  // of a thousand entries may slip through it.
  TNameGenerator generator;
  NoteNamedEntry(generator, "a/x_000.wav");
  TNames siblings;
  for (int i = 1; i < 1000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "a/x_%03d.wav", i);
    siblings.push_back(name);
  }
  // Listed backwards, named in the order derived.
  TNames unnamed(siblings.rbegin(), siblings.rend());
  EXPECT_EQ(GenerateNames(generator, Hashes(unnamed), nullptr), siblings);
}

TEST(GenerateNames, StopsANumberCountedThroughWhereTheBudgetEndsAsIfTriedOneByOne) {
  // The siblings of a/x_000.wav come after its three converted extensions (ogg, mp3,
  // adpcm): a/x_005.wav is the 8th candidate, a/x_500.wav the 503rd. Each costs the entries
  // still unnamed, two up to the first hit and one after it; the candidates are checked a
  // run at a time, and where the budget ends must not move.
  const struct {
    uint64_t Room;  // below one half, in units of 2^-32
    TNames Expected;
  } cases[] = {
      {16, {}},                                  // 7 candidates: 2 * 8 would reach it
      {17, {"a/x_005.wav"}},                     // 8 candidates
      {511, {"a/x_005.wav"}},                    // 16 + 494 more: a/x_500.wav not reached
      {512, {"a/x_005.wav", "a/x_500.wav"}},     // 16 + 495
      {uint64_t{1} << 20, {"a/x_005.wav", "a/x_500.wav"}},
  };
  for (const auto& c : cases) {
    TNameGenerator generator;
    NoteNamedEntry(generator, "a/x_000.wav");
    generator.Budget.Spent = kFalseMatchLimit - c.Room;
    EXPECT_EQ(GenerateNames(generator, Hashes({"a/x_500.wav", "a/x_005.wav"}), nullptr),
              c.Expected)
        << c.Room;
  }
}

TEST(HashIndex, FindsEveryKeyItHoldsAndNoOtherThroughEveryGrowth) {
  // Plain and filtered, grown one key at a time and made room for at once; half the keys
  // multiples of 2^20, which mix to nearby places (shared first slots and filter bits).
  std::vector<uint32_t> keys;
  for (uint32_t i = 0; i < 3000; ++i) keys.push_back(i % 2 ? i * 2654435761u : (i / 2) << 20);
  const std::unordered_set<uint32_t> held(keys.begin(), keys.end());
  ASSERT_EQ(held.size(), keys.size());
  for (bool filtered : {false, true})
    for (bool reserved : {false, true}) {
      THashIndex index = filtered ? FilteredHashIndex() : THashIndex();
      if (reserved) ReserveHashes(index, keys.size());
      for (uint32_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(InsertHash(index, keys[i], i));
      for (uint32_t i = 0; i < keys.size(); ++i) {
        uint32_t value = 0;
        EXPECT_TRUE(FindHash(index, keys[i], value) && value == i) << filtered << " " << i;
        EXPECT_FALSE(InsertHash(index, keys[i], 0));
        if (!held.count(keys[i] + 1)) {
          EXPECT_FALSE(HasHash(index, keys[i] + 1)) << i;
        }
      }
      EXPECT_EQ(index.Count, keys.size());
    }
}

TEST(PatternSet, HoldsEachPatternOnceWhateverItsHash) {
  // The two "fx/d..." patterns have one FNV-1a hash; each is new once, and NUL bytes count.
  const std::string nuls(2, '\0'), a = "fx/d1549599_" + nuls + ".wav",
                    b = "fx/d1712382_" + nuls + ".wav";
  const struct {
    std::string Pattern;
    bool New;
  } cases[] = {{a, true}, {a, false}, {b, true}, {b, false}, {a, false},
               {"fx/d1549599_" + nuls.substr(1) + ".wav", true}, {"", true}, {"", false}};
  TPatternSet set;
  for (const auto& c : cases) EXPECT_EQ(InsertPattern(set, c.Pattern), c.New) << c.Pattern;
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

namespace {

TNames Texts(const TCandidateList& list) {
  TNames texts;
  for (const TKeptString& candidate : list.Candidates)
    texts.push_back(list.Text.substr(candidate.Offset, candidate.Length));
  return texts;
}

TNames Texts(const TJoinedList& list) {
  TNames texts;
  for (size_t i = 0; i < list.Candidates.size(); ++i) texts.push_back(JoinedText(list, i));
  return texts;
}

// Keeps the strings an entry holding `data` gives, prepared apart as a worker prepares
// them, with what the generator wants of the entry (or everything).
void KeepData(TNameGenerator& generator, const std::string& data, bool wantAll = false) {
  KeepEntryStrings(generator, ScanEntryStrings(data.data(), data.size(), nullptr,
                                               wantAll ? TEntryWants{} : EntryWants(generator)));
}

}  // namespace

TEST(RankString, RanksByCharactersSeparatorsAndNumberInTheLastComponent) {
  // Rank: 0-1 paths of name characters, 2-3 bare names of them, 4-5 the rest, the odd
  // ones with a digit after the last separator. Bare: at most one separator, not first;
  // their extension is that of the last component.
  const struct {
    const char* Text;
    int Rank;
    bool Bare;
    const char* Extension;
  } cases[] = {
      {"sound\\door.wav", 0, true, "wav"},  {"sound\\door2.wav", 1, true, "wav"},
      {"snd2\\door.wav", 0, true, "wav"},   {"door.wav", 2, true, "wav"},
      {"door01.ogg", 3, true, "ogg"},        {"a/b\\c.txt", 0, false, ""},
      {"\\c.txt", 0, false, ""},            {"my door.wav", 4, true, "wav"},
      {"my door 2.wav", 5, true, "wav"},     {"data.v2\\file", 0, true, ""},
      {"door.", 2, true, ""},                {"a.b.dds", 2, true, "dds"},
  };
  for (const auto& c : cases) {
    const TStringRank rank = RankString(c.Text);
    EXPECT_EQ(rank.Rank, c.Rank) << c.Text;
    EXPECT_EQ(rank.Bare, c.Bare) << c.Text;
    EXPECT_EQ(rank.ExtensionHash, c.Bare ? PathHash(c.Extension) : 0u) << c.Text;
  }
}

TEST(KeepEntryStrings, CountsEveryGuessFormedAndAddsEachOnce) {
  TNameGenerator generator;
  KeepData(generator, std::string("music\\\0a.ogg\0music\\\0a.ogg\0b.ogg\0", 32));
  EXPECT_EQ(Texts(generator.Joined), (TNames{"music\\a.ogg", "music\\b.ogg"}));
  // Each folder with each bare name found, repeats too: the bound counts what was formed.
  EXPECT_EQ(generator.JoiningInArchive, 6u);
  EXPECT_EQ(generator.Strings.size(), 2u);
}

TEST(KeepEntryStrings, JoinsEachFolderWithEachBareNameWhereverTheirTextsAreKept) {
  // Two folders share the bare names; "music\\a.wav" is a found string, so the second
  // folder's first joined guess is left out and its text starts at the second bare name.
  TNameGenerator generator;
  KeepData(generator, std::string("a.wav\0b.wav\0music\\a.wav\0sound\\fx\\\0music\\\0", 41));
  EXPECT_EQ(Texts(generator.Joined),
            (TNames{"sound\\fx\\a.wav", "sound\\fx\\b.wav", "music\\b.wav"}));
  for (size_t i = 0; i < generator.Joined.Candidates.size(); ++i)
    EXPECT_EQ(generator.Joined.Candidates[i].Hash, PathHash(JoinedText(generator.Joined, i)));
}

TEST(KeepEntryStrings, JoinsOnlyTheBareNamesUpToTheStringThatFoundNoRoom) {
  TNameGenerator generator;
  Keep(generator, {"kept.wav"});
  generator.StringsFull = true;
  // "kept.wav" is kept already and "one.wav" finds no room: the names after it are not
  // looked at, as when the entry's strings are kept one by one.
  KeepData(generator, std::string("kept.wav\0one.wav\0two.wav\0sound\\fx\\\0", 35));
  EXPECT_EQ(Texts(generator.Joined), (TNames{"sound\\fx\\kept.wav", "sound\\fx\\one.wav"}));
}

TEST(KeepEntryStrings, StopsTheEntrysPathsAtAFolderThatFindsNoRoom) {
  // A folder whose guesses are past the archive's bound ends the entry's name runs where
  // the keep has a bare name to join it with, so the paths without an extension after it
  // are not kept. Prepared with what the generator wants of the entry or with everything,
  // the entry keeps the same, also when the strings find no room once it is prepared (the
  // keep then reads the bare names only up to the first string).
  const std::string bareFirst("bell.wav\0walls\\brick01\0sound\\fx\\\0walls\\stone02\0", 47);
  const std::string folderFirst(
      "dir\\bell.wav\0walls\\brick01\0sound\\fx\\\0walls\\stone02\0", 51);
  const std::string noBare("walls\\brick01\0sound\\fx\\\0walls\\stone02\0", 38);
  const TNames first{"walls\\brick01"}, both{"walls\\brick01", "walls\\stone02"};
  const struct {
    const std::string& Data;
    bool FullWhenKept;
    TNames Paths;
  } cases[] = {
      {bareFirst, false, first}, {bareFirst, true, first},   {folderFirst, false, first},
      {folderFirst, true, both}, {noBare, false, both},
  };
  for (const auto& c : cases)
    for (bool wantAll : {false, true}) {
      TNameGenerator generator;
      generator.JoiningInArchive = kResolvingPerArchive;
      const TEntryStrings entry = ScanEntryStrings(c.Data.data(), c.Data.size(), nullptr,
                                                   wantAll ? TEntryWants{} : EntryWants(generator));
      generator.StringsFull = c.FullWhenKept;
      KeepEntryStrings(generator, entry);
      EXPECT_EQ(Texts(generator.Extensionless), c.Paths) << c.Data << c.FullWhenKept << wantAll;
      EXPECT_EQ(Texts(generator.Joined), TNames{}) << c.Data;
    }
}
