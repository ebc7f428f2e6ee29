// Candidates are compared by path hash alone: two strings with the same hash name the same
// entries, so only the first of them is kept and tried. Derived candidates are counted
// against the budget as they are formed, a candidate formed twice twice, which can only
// overstate the expected false matches.
#include "name_generator.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "hash_name.h"
#include "name_derivations.h"

static size_t KeptBytes(const TNameGenerator& generator) {
  return generator.Text.size() + generator.Strings.capacity() * sizeof(TKeptString) +
         HashIndexBytes(generator.StringHashes);
}

size_t KeptStringRoom(const TNameGenerator& generator) {
  size_t used = KeptBytes(generator);
  return used < generator.KeptStringLimit ? generator.KeptStringLimit - used : 0;
}

// Keeps one string unless one with its hash is kept already; false once a string finds no
// room.
static bool KeepString(TNameGenerator& generator, std::string_view text, uint32_t hash) {
  // A string's share of the index and the list, with room for either to double.
  const size_t share = text.size() + 2 * sizeof(TKeptString) + 4 * sizeof(THashSlot);
  if (generator.StringsFull || KeptStringRoom(generator) < share) {
    generator.StringsFull = true;
    return false;
  }
  if (InsertHash(generator.StringHashes, hash, static_cast<uint32_t>(generator.Strings.size()))) {
    generator.Strings.push_back({static_cast<uint32_t>(generator.Text.size()),
                                 static_cast<uint32_t>(text.size()), hash});
    generator.Text += text;
  }
  return true;
}

void KeepPathStrings(TNameGenerator& generator, const std::vector<TPathString>& strings) {
  for (const TPathString& string : strings)
    if (!KeepString(generator, string.Text, string.Hash)) return;
}

void KeepPathRuns(TNameGenerator& generator, const std::string& runs) {
  ForEachPathString(runs, [&generator](std::string_view text) {
    uint32_t hash = PathHash(text);
    return HasHash(generator.StringHashes, hash) || KeepString(generator, text, hash);
  });
}

static void AddKnown(TNameGenerator& generator, const std::string& name, uint32_t hash,
                     bool generated) {
  if (!InsertHash(generator.KnownHashes, hash, 0)) return;
  generator.Known.push_back({name, generated});
  std::string extension = ExtensionOf(name);
  if (extension.empty() || generator.Extensions.size() >= kMaxExtensions) return;
  for (const std::string& seen : generator.Extensions)
    if (PathHash(seen) == PathHash(extension)) return;
  generator.Extensions.push_back(extension);
}

void NoteNamedEntry(TNameGenerator& generator, const std::string& name) {
  AddKnown(generator, name, PathHash(name), false);
}

namespace {

// One archive's search.
struct TSearch {
  TNameGenerator& Generator;
  THashIndex Open;   // the unnamed entries' hashes
  THashIndex Named;  // those named by now
  size_t Remaining = 0;
  size_t Derived = 0;
  size_t DerivedLimit = kDerivedPerArchive;
  // The numbered sequences and the stems (with the number of extensions known then)
  // derived from so far: the names of one sequence or one stem give the same candidates.
  std::unordered_set<std::string> Patterns;
  std::vector<std::string> Names;
};

void Name(TSearch& search, const std::string& name, uint32_t hash) {
  InsertHash(search.Named, hash, 0);
  --search.Remaining;
  search.Names.push_back(name);
  AddKnown(search.Generator, name, hash, true);
}

bool IsOpen(const TSearch& search, uint32_t hash) {
  return HasHash(search.Open, hash) && !HasHash(search.Named, hash);
}

// Tries one derived candidate; false when the search is over (budget or work spent, or
// every entry named).
bool TryDerived(TSearch& search, const std::string& candidate) {
  if (search.Remaining == 0 || ++search.Derived > search.DerivedLimit ||
      !TrySpend(search.Generator.Budget, search.Remaining))
    return false;
  uint32_t hash = PathHash(candidate);
  if (IsOpen(search, hash)) Name(search, candidate, hash);
  return search.Remaining != 0;
}

bool Derive(TSearch& search, const std::string& name) {
  TTakeName take = [&search](const std::string& candidate) {
    return TryDerived(search, candidate);
  };
  TTakeName newPattern = [&search](const std::string& pattern) {
    return search.Patterns.insert(pattern).second;
  };
  return DeriveName(name, search.Generator.Extensions, take, newPattern);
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

// Appends `text` unless a candidate with its hash is there already.
void AddCandidate(TCandidateList& list, const std::string& text) {
  uint32_t hash = PathHash(text);
  if (!InsertHash(list.Hashes, hash, static_cast<uint32_t>(list.Candidates.size()))) return;
  list.Candidates.push_back({static_cast<uint32_t>(list.Text.size()),
                             static_cast<uint32_t>(text.size()), hash});
  list.Text += text;
}

// The derivations of the name-file lines that named no entry so far, at most
// kLineCandidates of them: made once per run, since the lines do not change, so that a
// large name file is walked once and not once per archive.
void DeriveFromLines(TNameGenerator& generator, const TNameTable& table) {
  generator.LinesDerived = true;
  TCandidateList& list = generator.LineCandidates;
  std::unordered_set<std::string> patterns;
  TTakeName take = [&list, &generator](const std::string& candidate) {
    if (!HasHash(generator.KnownHashes, PathHash(candidate))) AddCandidate(list, candidate);
    return list.Candidates.size() < kLineCandidates;
  };
  TTakeName newPattern = [&patterns](const std::string& pattern) {
    return patterns.insert(pattern).second;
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
    if (!DeriveName(line, generator.Extensions, take, newPattern)) return;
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

// The line candidates, as far as the archive's share of the work and the budget allow:
// looked up by the unnamed entries' hashes, the hits named in the order of the list, each
// followed by its own derivations.
void NameFromLineCandidates(TDerivationOrder& order, const std::vector<uint32_t>& unnamed) {
  TSearch& search = order.Search;
  const TCandidateList& list = search.Generator.LineCandidates;
  uint64_t share = search.DerivedLimit - std::min(search.Derived, search.DerivedLimit);
  // Each candidate counts against the entries still unnamed, as if tried one by one.
  uint64_t tried = SpendUpTo(search.Generator.Budget,
                             std::min<uint64_t>(list.Candidates.size(), share), search.Remaining);
  if (tried == 0) return;
  search.Derived += tried;
  std::vector<uint32_t> hits;
  for (uint32_t hash : unnamed) {
    uint32_t index;
    if (IsOpen(search, hash) && FindHash(list.Hashes, hash, index) && index < tried)
      hits.push_back(index);
  }
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (uint32_t index : hits) {
    const TKeptString& candidate = list.Candidates[index];
    if (!IsOpen(search, candidate.Hash)) continue;  // named by an earlier hit's derivations
    Name(search, list.Text.substr(candidate.Offset, candidate.Length), candidate.Hash);
    if (search.Remaining == 0 || !DeriveFromKnown(order)) return;
  }
}

void NameFromDerivations(TSearch& search, const std::vector<uint32_t>& unnamed,
                         const TNameTable* table) {
  TNameGenerator& generator = search.Generator;
  TDerivationOrder order{search, generator.KnownBeforeArchive, 0};
  if (!DeriveFromKnown(order)) return;
  // The other strings and lines are mostly not names at all: a smaller share of the work.
  search.DerivedLimit = std::min(kDerivedPerArchive, search.Derived + kDerivedFromOthers);
  for (size_t next = 0; next < generator.Strings.size(); ++next) {
    const TKeptString& string = generator.Strings[next];
    if (HasHash(generator.KnownHashes, string.Hash)) continue;
    if (!Derive(search, generator.Text.substr(string.Offset, string.Length)) ||
        !DeriveFromKnown(order))
      return;
  }
  if (table == nullptr) return;
  if (!generator.LinesDerived) DeriveFromLines(generator, *table);
  NameFromLineCandidates(order, unnamed);
}

}  // namespace

std::vector<std::string> GenerateNames(TNameGenerator& generator,
                                       const std::vector<uint32_t>& unnamed,
                                       const TNameTable* table) {
  TSearch search{generator, {}, {}, 0, 0, kDerivedPerArchive, {}, {}};
  for (uint32_t hash : unnamed)
    if (InsertHash(search.Open, hash, 0)) ++search.Remaining;
  if (search.Remaining != 0) {
    NameFromFoundStrings(search, unnamed);
    NameFromDerivations(search, unnamed, table);
  }
  generator.KnownBeforeArchive = generator.Known.size();
  return std::move(search.Names);
}
