// Candidates are compared by path hash alone: two strings with the same hash name the same
// entries, so only the first of them is kept and tried. Derived candidates are counted
// against the budget as they are formed, a candidate formed twice twice, which can only
// overstate the expected false matches.
#include "generator/name_generator.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "names/hash_name.h"
#include "generator/name_derivations.h"
#include "generator/pattern_set.h"

namespace {

size_t KeptBytes(const TNameGenerator& generator) {
  return generator.Text.size() + generator.Strings.capacity() * sizeof(TKeptString) +
         HashIndexBytes(generator.StringHashes);
}

}  // namespace

size_t KeptStringRoom(const TNameGenerator& generator) {
  size_t used = KeptBytes(generator);
  return used < generator.KeptStringLimit ? generator.KeptStringLimit - used : 0;
}

namespace {

// Keeps one string unless one with its hash is kept already; false once a string finds no
// room.
bool KeepString(TNameGenerator& generator, std::string_view text, uint32_t hash,
                const TStringRank& rank) {
  // A string's share of the index and the list, with room for either to double.
  const size_t share = text.size() + 2 * sizeof(TKeptString) + 4 * sizeof(THashSlot);
  if (generator.StringsFull || KeptStringRoom(generator) < share) {
    generator.StringsFull = true;
    return false;
  }
  if (InsertHash(generator.StringHashes, hash, static_cast<uint32_t>(generator.Strings.size()))) {
    const auto index = static_cast<uint32_t>(generator.Strings.size());
    generator.Strings.push_back({static_cast<uint32_t>(generator.Text.size()),
                                 static_cast<uint32_t>(text.size()), hash});
    generator.Text += text;
    if (rank.Bare) generator.BareStrings.push_back({index, rank.ExtensionHash});
    generator.StringsByRank[rank.Rank].push_back(index);
  }
  return true;
}

// Appends `text` + `more` as the candidate of `hash`, whose index already points at it.
void AppendCandidate(TCandidateList& list, uint32_t hash, std::string_view text,
                     std::string_view more = {}) {
  list.Candidates.push_back({static_cast<uint32_t>(list.Text.size()),
                             static_cast<uint32_t>(text.size() + more.size()), hash});
  (list.Text += text) += more;
}

// Appends `text` + `more` under `hash` unless a candidate with that hash is there already;
// true when added.
bool AddCandidate(TCandidateList& list, uint32_t hash, std::string_view text,
                  std::string_view more = {}) {
  if (!InsertHash(list.Hashes, hash, static_cast<uint32_t>(list.Candidates.size()))) return false;
  AppendCandidate(list, hash, text, more);
  return true;
}

// The name known for the entry of `entryHash`, or null.
const std::string* NameOfEntry(const TNameGenerator& generator, const uint32_t* entryHash) {
  uint32_t index;
  if (entryHash == nullptr || !FindHash(generator.KnownHashes, *entryHash, index)) return nullptr;
  return &generator.Known[index].Name;
}

// 131^n modulo 2^32: the hash of a + b is hash(a) * 131^|b| + hash(b).
constexpr std::array<uint32_t, kMaxPathString + 1> kHashPowers = [] {
  std::array<uint32_t, kMaxPathString + 1> table{};
  table[0] = 1;
  for (size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 131u;
  return table;
}();

uint32_t HashPower(size_t n) {
  uint32_t power = 1;
  for (; n > kMaxPathString; n -= kMaxPathString) power *= kHashPowers[kMaxPathString];
  return power * kHashPowers[n];
}

// Whether a list of guesses has reached the bounds of the current archive: it takes none
// for the rest of the archive.
bool GuessesFull(size_t size, size_t before, size_t formed) {
  return size >= kResolvedCandidates || size - before >= kResolvedPerArchive ||
         formed >= kResolvingPerArchive;
}

// The guesses formed from an entry's strings for one list: the list's count of this
// archive is from `Before` on, `Formed` counts what the archive formed for it.
struct TGuesses {
  TCandidateList& List;
  size_t Before;
  size_t& Formed;
};

// Adds a guess of `hash`, its text `text` + `more`, within the bounds: a guess is left
// out when a found string has its hash, and a repeat of one of the entry's guesses adds
// nothing but its count. False once the bounds are reached.
bool AddGuess(const TNameGenerator& generator, TGuesses guesses, uint32_t hash, bool repeat,
              std::string_view text, std::string_view more = {}) {
  if (GuessesFull(guesses.List.Candidates.size(), guesses.Before, guesses.Formed)) return false;
  ++guesses.Formed;
  if (!repeat && !HasHash(generator.StringHashes, hash))
    AddCandidate(guesses.List, hash, text, more);
  return true;
}

}  // namespace

void KeepPathStrings(TNameGenerator& generator, const std::vector<TPathString>& strings,
                     const uint32_t* entryHash) {
  const std::string* name = NameOfEntry(generator, entryHash);
  TGuesses resolved{generator.Resolved, generator.ResolvedBeforeArchive,
                    generator.ResolvingInArchive};
  for (const TPathString& string : strings) {
    if (name != nullptr && IsPlainName(string.Text))
      RelativeToFolder(*name, string.Text, [&](const std::string& candidate) {
        return AddGuess(generator, resolved, PathHash(candidate), false, candidate);
      });
    if (!KeepString(generator, string.Text, string.Hash, RankString(string.Text))) return;
  }
}

TEntryWants EntryWants(const TNameGenerator& generator) {
  TEntryWants wants;
  wants.Guesses = !GuessesFull(generator.Resolved.Candidates.size(),
                               generator.ResolvedBeforeArchive, generator.ResolvingInArchive);
  wants.Joined = !GuessesFull(generator.Joined.Candidates.size(), generator.JoinedBeforeArchive,
                              generator.JoiningInArchive);
  wants.Paths = generator.Extensionless.Candidates.size() < kExtensionlessStrings;
  return wants;
}

const std::string* KnownNameOf(const TNameGenerator& generator, uint32_t entryHash) {
  return NameOfEntry(generator, &entryHash);
}

std::string JoinedText(const TJoinedList& list, size_t index) {
  const TJoinedCandidate& candidate = list.Candidates[index];
  std::string text;
  text.reserve(candidate.FolderLength + candidate.BareLength);
  text.append(list.Parts, candidate.Folder, candidate.FolderLength);
  text.append(list.Parts, candidate.Bare, candidate.BareLength);
  return text;
}

void KeepEntryStrings(TNameGenerator& generator, const TEntryStrings& entry) {
  // The strings in the order found, each after the guesses read relative to the entry's
  // folder that were formed for it; the bare names up to the string kept last.
  TGuesses resolved{generator.Resolved, generator.ResolvedBeforeArchive,
                    generator.ResolvingInArchive};
  // The indexes are large and each lookup lands anywhere: the slots of the lookups a few
  // ahead are asked for while one is made.
  const size_t ahead = 8;
  bool resolving = true;
  size_t guess = 0, bareEnd = 0;
  for (size_t k = 0; k < entry.Strings.size(); ++k) {
    if (k + ahead < entry.Strings.size())
      PrefetchHash(generator.StringHashes, entry.Strings[k + ahead].String.Hash);
    const TEntryStrings::TOccurrence& occurrence = entry.Strings[k];
    for (; resolving && guess < occurrence.GuessesEnd; ++guess) {
      if (guess + ahead < entry.Guesses.size()) {
        PrefetchHash(generator.StringHashes, entry.Guesses[guess + ahead].Hash);
        PrefetchHash(generator.Resolved.Hashes, entry.Guesses[guess + ahead].Hash);
      }
      const TEntryText& text = entry.Guesses[guess];
      resolving = AddGuess(generator, resolved, text.Hash, text.Repeat, TextOf(entry, text));
    }
    guess = occurrence.GuessesEnd;
    bareEnd = occurrence.BareEnd;
    const TEntryText& string = occurrence.String;
    if (!string.Repeat && !HasHash(generator.StringHashes, string.Hash) &&
        !KeepString(generator, TextOf(entry, string), string.Hash, occurrence.Rank))
      break;
  }
  // The folders joined with those bare names (an index that keeps folders in one table
  // and file names with a folder number in another), each joined hash formed from the two
  // parts' hashes, each part's text kept once for the entry when a candidate first takes
  // it; the paths written without an extension are kept for the search, which tries them
  // under the known extensions. A joined guess is counted and left out as AddGuess does.
  TJoinedList& joined = generator.Joined;
  const uint32_t kNoPart = UINT32_MAX;
  std::vector<uint32_t> bareAt;  // in Parts, or kNoPart
  for (size_t k = 0; k < entry.NameRuns.size(); ++k) {
    if (k + ahead < entry.NameRuns.size() && !entry.NameRuns[k + ahead].Folder)
      PrefetchHash(generator.Extensionless.Hashes, entry.NameRuns[k + ahead].Text.Hash);
    const TEntryStrings::TNameRun& run = entry.NameRuns[k];
    const std::string_view text = TextOf(entry, run.Text);
    if (!run.Folder) {
      if (!run.Text.Repeat && generator.Extensionless.Candidates.size() < kExtensionlessStrings)
        AddCandidate(generator.Extensionless, run.Text.Hash, text);
      continue;
    }
    auto joinedHash = [&run, &entry](size_t b) {
      return run.Text.Hash * HashPower(entry.Bare[b].Length) + entry.Bare[b].Hash;
    };
    uint32_t folderAt = kNoPart;
    if (bareAt.empty()) bareAt.assign(bareEnd, kNoPart);
    for (size_t b = 0; b < bareEnd; ++b) {
      if (b + ahead < bareEnd) {
        PrefetchHash(generator.StringHashes, joinedHash(b + ahead));
        PrefetchHash(joined.Hashes, joinedHash(b + ahead));
      }
      if (GuessesFull(joined.Candidates.size(), generator.JoinedBeforeArchive,
                      generator.JoiningInArchive))
        return;
      ++generator.JoiningInArchive;
      const TEntryText& bare = entry.Bare[b];
      const uint32_t hash = joinedHash(b);
      if (run.Text.Repeat || bare.Repeat || HasHash(generator.StringHashes, hash) ||
          !InsertHash(joined.Hashes, hash, static_cast<uint32_t>(joined.Candidates.size())))
        continue;
      if (folderAt == kNoPart) {
        folderAt = static_cast<uint32_t>(joined.Parts.size());
        joined.Parts += text;
      }
      if (bareAt[b] == kNoPart) {
        bareAt[b] = static_cast<uint32_t>(joined.Parts.size());
        joined.Parts += TextOf(entry, bare);
      }
      joined.Candidates.push_back(
          {folderAt, static_cast<uint32_t>(text.size()), bareAt[b], bare.Length, hash});
    }
  }
}

namespace {

void AddKnown(TNameGenerator& generator, const std::string& name, uint32_t hash,
              bool generated) {
  if (!InsertHash(generator.KnownHashes, hash, static_cast<uint32_t>(generator.Known.size())))
    return;
  generator.Known.push_back({name, generated});
  std::string extension = ExtensionOf(name);
  if (extension.empty() || generator.Extensions.size() >= kMaxExtensions) return;
  for (const std::string& seen : generator.Extensions)
    if (PathHash(seen) == PathHash(extension)) return;
  generator.Extensions.push_back(extension);
}

}  // namespace

void NoteNamedEntry(TNameGenerator& generator, const std::string& name) {
  AddKnown(generator, name, PathHash(name), false);
}

namespace {

// One archive's search.
struct TSearch {
  TNameGenerator& Generator;
  THashIndex Open;   // the unnamed entries' hashes
  THashIndex Named;  // those named by now
  // A bit per hash value range, set where an unnamed entry's hash lies (OpenEntries):
  // nearly every candidate is no entry's name, and a clear bit tells so with one load,
  // where a miss in Open walks a run of its slots.
  std::vector<uint64_t> OpenBits;
  int OpenShift = 26;
  size_t Remaining = 0;
  size_t Derived = 0;
  size_t DerivedLimit = kDerivedPerArchive;
  // The numbered sequences and the stems (with the number of extensions known then)
  // derived from so far: the names of one sequence or one stem give the same candidates.
  TPatternSet Patterns;
  std::vector<std::string> Names;
};

void Name(TSearch& search, const std::string& name, uint32_t hash) {
  InsertHash(search.Named, hash, 0);
  --search.Remaining;
  search.Names.push_back(name);
  AddKnown(search.Generator, name, hash, true);
}

uint32_t OpenBit(const TSearch& search, uint32_t hash) {
  return (hash * 0x9E3779B1u) >> search.OpenShift;
}

bool IsOpen(const TSearch& search, uint32_t hash) {
  const uint32_t bit = OpenBit(search, hash);
  if (!(search.OpenBits[bit / 64] >> (bit % 64) & 1)) return false;
  return HasHash(search.Open, hash) && !HasHash(search.Named, hash);
}

// The unnamed entries of `unnamed` in Open and in OpenBits.
void OpenEntries(TSearch& search, const std::vector<uint32_t>& unnamed) {
  for (uint32_t hash : unnamed)
    if (InsertHash(search.Open, hash, 0)) ++search.Remaining;
  // At least 32 bits per entry: a candidate that is no entry's name finds its bit set with
  // a chance of at most one in 32.
  int bits = 6;
  while (bits < 31 && (size_t{1} << bits) < 32 * search.Remaining) ++bits;
  search.OpenShift = 32 - bits;
  search.OpenBits.assign((size_t{1} << bits) / 64, 0);
  for (uint32_t hash : unnamed) {
    const uint32_t bit = OpenBit(search, hash);
    search.OpenBits[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

// Tries one derived candidate; false when the search is over (budget or work spent, or
// every entry named).
bool TryDerived(TSearch& search, const TNameParts& candidate, uint32_t hash) {
  if (search.Remaining == 0 || ++search.Derived > search.DerivedLimit ||
      !TrySpend(search.Generator.Budget, search.Remaining))
    return false;
  if (IsOpen(search, hash)) Name(search, candidate.Text(), hash);
  return search.Remaining != 0;
}

// TryDerived for each of `count` candidates in turn, at a time as many as the work and the
// budget allow up to the next one that names an entry: hits are rare, and the budget's sum
// for n candidates without one is n times the entries still unnamed.
bool TryDerivedRun(TSearch& search, const uint32_t* hashes, size_t count,
                   const std::function<std::string(size_t)>& textOf) {
  TFalseMatchBudget& budget = search.Generator.Budget;
  for (size_t i = 0; i < count;) {
    if (search.Remaining == 0) return false;
    const uint64_t limit = GuessLimit(budget);
    // The candidates that pass both checks: Derived stays within DerivedLimit and
    // Spent + n * Remaining below the limit.
    size_t room = search.Derived < search.DerivedLimit ? search.DerivedLimit - search.Derived : 0;
    const uint64_t spendable =
        budget.Spent < limit ? (limit - budget.Spent - 1) / search.Remaining : 0;
    room = static_cast<size_t>(std::min<uint64_t>({room, spendable, count - i}));
    size_t hit = i;
    while (hit < i + room && !IsOpen(search, hashes[hit])) ++hit;
    const size_t tried = hit < i + room ? hit - i + 1 : room;
    search.Derived += tried;
    budget.Spent += tried * search.Remaining;
    if (hit == i + room) {
      if (room == count - i) return true;
      // The next one fails a check, and counts as derived all the same.
      ++search.Derived;
      return false;
    }
    Name(search, textOf(hit), hashes[hit]);
    i = hit + 1;
  }
  return search.Remaining != 0;
}

bool TryDerived(TSearch& search, const std::string& candidate) {
  return TryDerived(search, {candidate, {}}, PathHash(candidate));
}

// The derivations of `name`; with `seenExtensions`, under every extension of the known
// names too, else only under those that tools turn its own into.
bool Derive(TSearch& search, const std::string& name, bool seenExtensions = true) {
  TTakeHashedName take = [&search](const TNameParts& candidate, uint32_t hash) {
    return TryDerived(search, candidate, hash);
  };
  TTakeName newPattern = [&search](const std::string& pattern) {
    return InsertPattern(search.Patterns, pattern);
  };
  TTakeHashRun takeRun = [&search](const uint32_t* hashes, size_t count,
                                   const std::function<std::string(size_t)>& textOf) {
    return TryDerivedRun(search, hashes, count, textOf);
  };
  static const std::vector<std::string> kNone;
  return DeriveHashedName(name, seenExtensions ? search.Generator.Extensions : kNone, take,
                          newPattern, takeRun);
}

// The strings found in the data, for every unnamed entry the first string with its hash,
// in the order the strings were found.
void NameFromFoundStrings(TSearch& search, const std::vector<uint32_t>& unnamed) {
  TNameGenerator& generator = search.Generator;
  std::vector<uint32_t> found;
  for (uint32_t hash : unnamed) {
    uint32_t index;
    if (FindHash(generator.StringHashes, hash, index)) found.push_back(index);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  SpendAlways(generator.Budget, generator.Strings.size(), search.Remaining);
  for (uint32_t index : found) {
    const TKeptString& string = generator.Strings[index];
    Name(search, generator.Text.substr(string.Offset, string.Length), string.Hash);
  }
}

// The derivations of the name-file lines that named no entry so far, at most
// kLineCandidates of them: made once per run, since the lines do not change, so that a
// large name file is walked once and not once per archive.
void DeriveFromLines(TNameGenerator& generator, const TNameTable& table) {
  generator.LinesDerived = true;
  TCandidateList& list = generator.LineCandidates;
  TPatternSet patterns;
  // Room for every candidate the list takes, so that its index and list are not grown on
  // the way; the text, whose size the lines' lengths decide, grows as it is written.
  ReserveHashes(list.Hashes, kLineCandidates);
  list.Candidates.reserve(kLineCandidates);
  TTakeHashedName take = [&list, &generator](const TNameParts& candidate, uint32_t hash) {
    if (!HasHash(generator.KnownHashes, hash))
      AddCandidate(list, hash, candidate.Head, candidate.Tail);
    return list.Candidates.size() < kLineCandidates;
  };
  TTakeName newPattern = [&patterns](const std::string& pattern) {
    return InsertPattern(patterns, pattern);
  };
  // A number counted through comes as a run of hashes: the slots of those a few ahead are
  // asked for while one is looked up, and each is taken as `take` would.
  TTakeHashRun takeRun = [&list, &generator](const uint32_t* hashes, size_t count,
                                             const std::function<std::string(size_t)>& textOf) {
    const size_t ahead = 16;
    for (size_t i = 0; i < count && i < ahead; ++i) PrefetchHash(list.Hashes, hashes[i]);
    for (size_t i = 0; i < count; ++i) {
      if (i + ahead < count) PrefetchHash(list.Hashes, hashes[i + ahead]);
      if (!HasHash(generator.KnownHashes, hashes[i])) {
        const uint32_t index = static_cast<uint32_t>(list.Candidates.size());
        if (InsertHash(list.Hashes, hashes[i], index))
          AppendCandidate(list, hashes[i], textOf(i));
      }
      if (list.Candidates.size() >= kLineCandidates) return false;
    }
    return true;
  };
  std::string line;  // its room kept from line to line
  const size_t ahead = 16;
  for (size_t i = 0; i < table.Slots.size(); ++i) {
    // The slots go in hash order, the lines they point at lie anywhere in the text: ask for
    // a later slot's line while this one is derived from.
    if (i + ahead < table.Slots.size() && table.Slots[i + ahead].Occupied)
      __builtin_prefetch(table.Text.data() + table.Slots[i + ahead].Offset);
    const TNameSlot& slot = table.Slots[i];
    if (!slot.Occupied || HasHash(generator.KnownHashes, slot.Hash)) continue;
    line.assign(table.Text, slot.Offset, slot.Length);
    if (!DeriveHashedName(line, generator.Extensions, take, newPattern, takeRun)) return;
  }
}

// The derivations: of the names known so far, this archive's first (they share its folders
// and sequences; a name found by an earlier archive's derivations is tried as it is
// first), then of the other found strings, then of the other name-file lines; whenever a
// name is found, its own derivations come next.
struct TDerivationOrder {
  TSearch& Search;
  size_t NextCurrent, NextOlder;
};

// The derivations of the known names not derived from yet; false when the search is over.
bool DeriveFromKnown(TDerivationOrder& order) {
  TNameGenerator& generator = order.Search.Generator;
  const size_t older = generator.KnownBeforeArchive;
  while (order.NextCurrent < generator.Known.size() || order.NextOlder < older) {
    size_t index =
        order.NextCurrent < generator.Known.size() ? order.NextCurrent++ : order.NextOlder++;
    TKnownName known = generator.Known[index];  // the list grows while it is derived from
    // The found strings were tried already.
    if (known.Generated && !HasHash(generator.StringHashes, PathHash(known.Name)) &&
        !TryDerived(order.Search, known.Name))
      return false;
    if (!Derive(order.Search, known.Name)) return false;
  }
  return true;
}

// Gives the next phase of the derivations its own share of the work.
void StartPhase(TSearch& search, size_t work) { search.DerivedLimit = search.Derived + work; }

std::string CandidateText(const TCandidateList& list, size_t index) {
  const TKeptString& candidate = list.Candidates[index];
  return list.Text.substr(candidate.Offset, candidate.Length);
}

std::string CandidateText(const TJoinedList& list, size_t index) { return JoinedText(list, index); }

// The candidates of `list`, those from `firstNew` on first, then the older ones, as far as
// the archive's share of the work and the budget allow: looked up by the unnamed entries'
// hashes, the hits named in that order, each followed by its own derivations.
template <typename TList>
void NameFromCandidateList(TDerivationOrder& order, const TList& list,
                           const std::vector<uint32_t>& unnamed, size_t firstNew) {
  TSearch& search = order.Search;
  const size_t size = list.Candidates.size();
  uint64_t share = search.DerivedLimit - std::min(search.Derived, search.DerivedLimit);
  // Each candidate counts against the entries still unnamed, as if tried one by one.
  uint64_t tried = SpendUpTo(search.Generator.Budget, std::min<uint64_t>(size, share),
                             search.Remaining);
  if (tried == 0) return;
  search.Derived += tried;
  // The hits' own derivations have a share of their own.
  StartPhase(search, kDerivedFromOthers);
  auto rank = [size, firstNew](uint32_t index) {
    return index >= firstNew ? index - firstNew : size - firstNew + index;
  };
  std::vector<uint32_t> hits;  // ranks
  for (uint32_t hash : unnamed) {
    uint32_t index;
    if (IsOpen(search, hash) && FindHash(list.Hashes, hash, index) && rank(index) < tried)
      hits.push_back(static_cast<uint32_t>(rank(index)));
  }
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (uint32_t at : hits) {
    size_t index = at < size - firstNew ? firstNew + at : at - (size - firstNew);
    const uint32_t hash = list.Candidates[index].Hash;
    if (!IsOpen(search, hash)) continue;  // named by an earlier hit's derivations
    Name(search, CandidateText(list, index), hash);
    DeriveFromKnown(order);
    if (search.Remaining == 0) return;
  }
}

// The paths found without an extension, under each extension of the known names. Each
// candidate's hash comes from the hashes of its two parts; only a hit is written out.
void NameWithoutExtension(TDerivationOrder& order) {
  TSearch& search = order.Search;
  TNameGenerator& generator = search.Generator;
  const TCandidateList& list = generator.Extensionless;
  std::vector<std::pair<std::string, uint32_t>> extensions;  // ".ext", its hash
  for (const std::string& extension : generator.Extensions)
    extensions.push_back({"." + extension, PathHash("." + extension)});
  size_t work = 0;
  for (const TKeptString& path : list.Candidates)
    for (const auto& [extension, hash] : extensions) {
      if (++work > kUnderFoldersPerArchive || !TrySpend(generator.Budget, search.Remaining)) return;
      uint32_t candidate = path.Hash * HashPower(extension.size()) + hash;
      if (!IsOpen(search, candidate)) continue;
      Name(search, list.Text.substr(path.Offset, path.Length) + extension, candidate);
      DeriveFromKnown(order);
      if (search.Remaining == 0) return;
    }
}

// Bare names and short relative ones (at most one separator) found in the data, under
// each folder of the archive's named entries and the folders above them: first under the
// folders that hold a name with the string's extension, then under the others. Each
// candidate's hash comes from the hashes of its two parts; only a hit is written out.
void NameUnderFolders(TDerivationOrder& order) {
  TSearch& search = order.Search;
  TNameGenerator& generator = search.Generator;
  struct TFolder {
    std::string Text;
    uint32_t Hash;
  };
  std::vector<TFolder> folders;
  THashIndex folderIndex;                                     // hash -> index in folders
  std::vector<std::pair<uint32_t, uint32_t>> withExtension;  // extension hash, folder
  for (size_t k = generator.KnownBeforeArchive; k < generator.Known.size(); ++k) {
    const std::string name = generator.Known[k].Name;
    std::string folder = FolderOf(name);
    bool direct = true;
    while (!folder.empty()) {
      uint32_t hash = PathHash(folder), index;
      if (!FindHash(folderIndex, hash, index)) {
        index = static_cast<uint32_t>(folders.size());
        InsertHash(folderIndex, hash, index);
        folders.push_back({folder, hash});
      }
      if (direct) withExtension.push_back({PathHash(ExtensionOf(name)), index});
      direct = false;
      folder = FolderOf(folder.substr(0, folder.size() - 1));
    }
  }
  if (folders.empty()) return;
  std::sort(withExtension.begin(), withExtension.end());
  withExtension.erase(std::unique(withExtension.begin(), withExtension.end()),
                      withExtension.end());
  size_t work = 0;
  // false when the search is over
  auto tryUnder = [&](const TKeptString& string, const TFolder& folder) {
    if (++work > kUnderFoldersPerArchive || !TrySpend(generator.Budget, search.Remaining))
      return false;
    uint32_t hash = folder.Hash * HashPower(string.Length) + string.Hash;
    if (IsOpen(search, hash)) {
      Name(search, folder.Text + generator.Text.substr(string.Offset, string.Length), hash);
      DeriveFromKnown(order);
      if (search.Remaining == 0) return false;
    }
    return true;
  };
  const auto& bare = generator.BareStrings;
  std::vector<bool> tried(folders.size());
  for (const auto& [i, extension] : bare) {
    const TKeptString& string = generator.Strings[i];
    auto first = std::lower_bound(withExtension.begin(), withExtension.end(),
                                  std::make_pair(extension, uint32_t{0}));
    for (auto it = first; it != withExtension.end() && it->first == extension; ++it)
      if (!tryUnder(string, folders[it->second])) return;
  }
  for (const auto& [i, extension] : bare) {
    const TKeptString& string = generator.Strings[i];
    std::fill(tried.begin(), tried.end(), false);
    auto first = std::lower_bound(withExtension.begin(), withExtension.end(),
                                  std::make_pair(extension, uint32_t{0}));
    for (auto it = first; it != withExtension.end() && it->first == extension; ++it)
      tried[it->second] = true;
    for (size_t f = 0; f < folders.size(); ++f)
      if (!tried[f] && !tryUnder(string, folders[f])) return;
  }
}

void NameFromDerivations(TSearch& search, const std::vector<uint32_t>& unnamed,
                         const TNameTable* table) {
  TNameGenerator& generator = search.Generator;
  TDerivationOrder order{search, generator.KnownBeforeArchive, 0};
  // Each phase stops at its share of the work or at the budget; the next one still runs,
  // within its own share: one phase's noise does not use up what the others need.
  StartPhase(search, kDerivedPerArchive);
  DeriveFromKnown(order);
  if (search.Remaining == 0) return;
  // From here on only the names found next are derived from.
  order.NextCurrent = generator.Known.size();
  order.NextOlder = generator.KnownBeforeArchive;
  StartPhase(search, kResolvedCandidates);
  NameFromCandidateList(order, generator.Resolved, unnamed, generator.ResolvedBeforeArchive);
  if (search.Remaining == 0) return;
  StartPhase(search, kResolvedCandidates);
  NameFromCandidateList(order, generator.Joined, unnamed, generator.JoinedBeforeArchive);
  if (search.Remaining == 0) return;
  StartPhase(search, kDerivedFromOthers);
  NameWithoutExtension(order);
  if (search.Remaining == 0) return;
  // The other strings are mostly not names at all: paths of name characters alone first,
  // then bare names of them (tails, mostly, whose folders the bare names' own phase tries),
  // then the rest; in each group those that give few candidates (no number in the last
  // component, which gives up to a thousand) first, each in the order found.
  StartPhase(search, kDerivedFromOthers);
  // Those named by now are left out; the names found while the others are derived from are
  // not (they are known from Known's index on, and a name before it stays where it is, so
  // each string is looked up when its turn comes).
  const size_t knownBefore = generator.Known.size();
  std::string text;  // its room kept from string to string
  auto deriveFromOthers = [&] {
    for (const std::vector<uint32_t>& rank : generator.StringsByRank)
      for (uint32_t next : rank) {
        const TKeptString& string = generator.Strings[next];
        uint32_t known;
        if (FindHash(generator.KnownHashes, string.Hash, known) && known < knownBefore) continue;
        text.assign(generator.Text, string.Offset, string.Length);
        // A string is no known name: its extension is swapped only for what tools make of it.
        if (!Derive(search, text, false) || !DeriveFromKnown(order)) return;
      }
  };
  deriveFromOthers();
  if (search.Remaining == 0) return;
  StartPhase(search, kDerivedPerArchive);  // NameUnderFolders counts its own work
  NameUnderFolders(order);
  if (table == nullptr || search.Remaining == 0) return;
  if (!generator.LinesDerived) DeriveFromLines(generator, *table);
  StartPhase(search, kDerivedFromOthers);
  NameFromCandidateList(order, generator.LineCandidates, unnamed, 0);
}

}  // namespace

std::vector<std::string> GenerateNames(TNameGenerator& generator,
                                       const std::vector<uint32_t>& unnamed,
                                       const TNameTable* table) {
  TSearch search{generator, {}, {}, {}, 26, 0, 0, kDerivedPerArchive, {}, {}};
  OpenEntries(search, unnamed);
  if (search.Remaining != 0) {
    NameFromFoundStrings(search, unnamed);
    // The guesses of this archive: an equal share of what the budget has left for it and
    // the archives after it.
    TFalseMatchBudget& budget = generator.Budget;
    const uint64_t left = kFalseMatchLimit - std::min(budget.Spent, kFalseMatchLimit);
    budget.Limit = budget.Spent + left / std::max<size_t>(generator.ArchivesLeft, 1);
    NameFromDerivations(search, unnamed, table);
    budget.Limit = UINT64_MAX;
  }
  std::vector<uint32_t> still;
  for (uint32_t hash : unnamed)
    if (IsOpen(search, hash)) {
      still.push_back(hash);
      InsertHash(search.Named, hash, 0);  // once
    }
  if (!still.empty()) generator.Searched.push_back({std::move(still), generator.Strings.size()});
  generator.KnownBeforeArchive = generator.Known.size();
  generator.ResolvedBeforeArchive = generator.Resolved.Candidates.size();
  generator.ResolvingInArchive = 0;
  generator.JoinedBeforeArchive = generator.Joined.Candidates.size();
  generator.JoiningInArchive = 0;
  if (generator.ArchivesLeft > 0) --generator.ArchivesLeft;
  return std::move(search.Names);
}

std::vector<std::string> NameEarlierArchives(TNameGenerator& generator) {
  std::vector<std::string> names;
  for (TNameGenerator::TSearched& archive : generator.Searched) {
    const size_t later = generator.Strings.size() - archive.StringsTried;
    if (later == 0) continue;
    SpendAlways(generator.Budget, later, archive.Unnamed.size());
    std::vector<uint32_t> found;
    for (uint32_t hash : archive.Unnamed) {
      uint32_t index;
      if (FindHash(generator.StringHashes, hash, index) && index >= archive.StringsTried)
        found.push_back(index);
    }
    std::sort(found.begin(), found.end());
    for (uint32_t index : found) {
      const TKeptString& string = generator.Strings[index];
      names.push_back(generator.Text.substr(string.Offset, string.Length));
    }
  }
  generator.Searched.clear();
  return names;
}
