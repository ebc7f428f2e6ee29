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
  if (!LanguageVariants(name, take)) return false;
  size_t dot = name.size() - ExtensionOf(name).size();
  std::string stem =
      name.substr(0, dot) + '\0' + std::to_string(search.Generator.Extensions.size());
  if (newPattern(stem) && !ExtensionVariants(name, search.Generator.Extensions, take)) return false;
  return NumberedSiblings(name, take, newPattern);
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

// The derivations: of the names known so far, this archive's first (they share its folders
// and sequences; a name found by an earlier archive's derivations is tried as it is
// first), then of the other found strings, then of the other name-file lines; whenever a
// name is found, its own derivations come next.
void NameFromDerivations(TSearch& search, const TNameTable* table) {
  TNameGenerator& generator = search.Generator;
  const size_t older = generator.KnownBeforeArchive;
  size_t nextCurrent = older, nextOlder = 0, nextString = 0, nextSlot = 0;
  for (bool more = true; more && search.Remaining != 0;) {
    if (nextCurrent < generator.Known.size() || nextOlder < older) {
      size_t index = nextCurrent < generator.Known.size() ? nextCurrent++ : nextOlder++;
      TKnownName known = generator.Known[index];
      // The found strings were tried already.
      if (known.Generated && !HasHash(generator.StringHashes, PathHash(known.Name)) &&
          !TryDerived(search, known.Name))
        break;
      more = Derive(search, known.Name);
      continue;
    }
    // The other strings and lines are mostly not names at all: a smaller share of the work.
    if (search.DerivedLimit == kDerivedPerArchive)
      search.DerivedLimit = std::min(kDerivedPerArchive, search.Derived + kDerivedFromOthers);
    if (nextString < generator.Strings.size()) {
      const TKeptString& string = generator.Strings[nextString++];
      if (HasHash(generator.KnownHashes, string.Hash)) continue;
      more = Derive(search, generator.Text.substr(string.Offset, string.Length));
    } else if (table != nullptr && nextSlot < table->Slots.size()) {
      const TNameSlot& slot = table->Slots[nextSlot++];
      if (!slot.Occupied || HasHash(generator.KnownHashes, slot.Hash)) continue;
      more = Derive(search, table->Text.substr(slot.Offset, slot.Length));
    } else {
      more = false;
    }
  }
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
    NameFromDerivations(search, table);
  }
  generator.KnownBeforeArchive = generator.Known.size();
  return std::move(search.Names);
}
