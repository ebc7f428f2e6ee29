// The name generator behind "/generatenames=": after each archive, the names whose path
// hash is that of an entry still without a name, one name per entry, the first found. It
// tries, in this order of trust, the path-like strings found in the data the run read,
// then names derived from what the run knows (see name_derivations.h), the latter only
// within the false-match budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generator/entry_strings.h"
#include "generator/false_match_budget.h"
#include "generator/hash_index.h"
#include "names/name_table.h"
#include "generator/path_strings.h"

// What the kept strings may hold, index included; once a string finds no room, no string
// found after it is kept.
const size_t kKeptStringBytes = size_t{64} << 20;
// Extensions taken for the extension variants.
const size_t kMaxExtensions = 64;
// Derived candidates hashed per archive, whatever the budget allows: a bound on the work
// for archives with few unnamed entries.
const size_t kDerivedPerArchive = size_t{1} << 17;
// Of those, the most for the derivations of the other found strings and name-file lines.
const size_t kDerivedFromOthers = size_t{1} << 16;
// The candidates derived from the name-file lines that named no entry: derived once per
// run, in the order of the lines, and looked up by each archive.
const size_t kLineCandidates = kDerivedFromOthers;
// The strings read relative to the folder of the named entry they were found in: at most
// this many kept for the run, at most kResolvedPerArchive of them from one archive's
// entries, at most kResolvingPerArchive formed there.
const size_t kResolvedCandidates = size_t{1} << 18;
const size_t kResolvedPerArchive = size_t{1} << 16;
const size_t kResolvingPerArchive = size_t{1} << 18;
// Paths found without an extension, kept for the run to be tried under the extensions of
// the known names.
const size_t kExtensionlessStrings = size_t{1} << 16;
// Bare names put under the folders of an archive's named entries: their hashes are
// formed from the two parts' hashes, so the bound on the work is a large one.
const size_t kUnderFoldersPerArchive = size_t{1} << 18;

// A string found in the data, its text in TNameGenerator::Text.
struct TKeptString {
  uint32_t Offset;
  uint32_t Length;
  uint32_t Hash;
};

// A name that named an entry so far in the run.
struct TKnownName {
  std::string Name;
  bool Generated;  // found by the generator, not a line of the name file
};

// Candidates kept with their text, each path hash once, in the order derived.
struct TCandidateList {
  std::string Text;
  std::vector<TKeptString> Candidates;
  THashIndex Hashes;  // hash -> index in Candidates
};

// An entry's folders joined with its bare names, kept without their text: a candidate is
// its hash and where its two parts lie in Parts, which holds each part once for each entry
// that adds a candidate with it; the text is written out only for a candidate that names
// an entry.
struct TJoinedCandidate {
  uint32_t Folder;  // offset in Parts
  uint32_t FolderLength;
  uint32_t Bare;  // offset in Parts
  uint32_t BareLength;
  uint32_t Hash;
};

struct TJoinedList {
  std::string Parts;
  std::vector<TJoinedCandidate> Candidates;
  THashIndex Hashes;  // hash -> index in Candidates
};

// The text of the joined candidate at `index`.
std::string JoinedText(const TJoinedList& list, size_t index);

// What the generator knows, for the whole run.
struct TNameGenerator {
  // The strings found in the data (a script in one archive names sounds in another): one
  // per path hash, the first found, in the order found.
  std::string Text;
  std::vector<TKeptString> Strings;
  THashIndex StringHashes = FilteredHashIndex();  // hash -> index in Strings
  // What the search needs of them (RankString): the indices of the bare ones with the
  // hashes of their extensions, and the indices of all by rank, each in the order kept.
  std::vector<std::pair<uint32_t, uint32_t>> BareStrings;
  std::vector<uint32_t> StringsByRank[kStringRanks];
  bool StringsFull = false;  // a string found no room: none is kept after it
  size_t KeptStringLimit = kKeptStringBytes;

  std::vector<TKnownName> Known;  // in the order they named an entry
  size_t KnownBeforeArchive = 0;  // those of the archives before the current one
  THashIndex KnownHashes;         // hash -> index in Known
  std::vector<std::string> Extensions;  // of the known names, first seen first
  TFalseMatchBudget Budget;
  // The derivations of the name-file lines, made when the first archive needs them.
  bool LinesDerived = false;
  TCandidateList LineCandidates;
  // The strings read relative to the folder they were found in, and where the current
  // archive's start.
  TCandidateList Resolved;
  size_t ResolvedBeforeArchive = 0;
  size_t ResolvingInArchive = 0;
  // An entry's folders joined with its file names, bounded the same way but apart, so that
  // the noise of binary data here does not crowd out the strings read from their folder.
  TJoinedList Joined;
  size_t JoinedBeforeArchive = 0;
  size_t JoiningInArchive = 0;
  TCandidateList Extensionless;
  // The archives still to come, the current one included (0 when not known): each archive's
  // guesses get an equal share of the budget that is left.
  size_t ArchivesLeft = 0;
  // For the pass after the last archive: each searched archive's entries still without a
  // name, and how many strings had been kept when it was searched.
  struct TSearched {
    std::vector<uint32_t> Unnamed;
    size_t StringsTried;
  };
  std::vector<TSearched> Searched;
};

// Bytes the kept strings still have room for: the most worth scanning an entry for.
size_t KeptStringRoom(const TNameGenerator& generator);

// Keeps an entry's strings, in the order found; the entries' strings go in directory order.
// With the hash of the entry they were found in, when a name is known for it, they are
// also read relative to its folder.
void KeepPathStrings(TNameGenerator& generator, const std::vector<TPathString>& strings,
                     const uint32_t* entryHash = nullptr);

// The name known for the entry of `entryHash` (to prepare its strings with), or null.
const std::string* KnownNameOf(const TNameGenerator& generator, uint32_t entryHash);

// What the generator can still take of the current archive's entries.
TEntryWants EntryWants(const TNameGenerator& generator);

// Keeps an entry's strings (PrepareEntryStrings, with the name KnownNameOf gives for it and
// what EntryWants said when it was handed out), as many as there is room for, the same
// way; the guesses formed from them too.
void KeepEntryStrings(TNameGenerator& generator, const TEntryStrings& entry);

// A name-file line that named an entry.
void NoteNamedEntry(TNameGenerator& generator, const std::string& name);

// The names for the archive's entries without a name (their hashes in `unnamed`, in
// directory order), in the order added. `table` is the run's name table or null.
std::vector<std::string> GenerateNames(TNameGenerator& generator,
                                       const std::vector<uint32_t>& unnamed,
                                       const TNameTable* table);

// After the last archive: the strings found after an archive was searched (a script in the
// last archive names sounds of the first), tried on that archive's entries still without
// a name; the names in the order of the archives, each archive's in the order found.
std::vector<std::string> NameEarlierArchives(TNameGenerator& generator);
