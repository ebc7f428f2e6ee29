// What the name generator keeps of one entry, prepared from the entry's runs of path
// strings (FindPathRuns) and its name alone: the strings and their hashes, the strings
// read relative to the entry's folder, its bare file names and its name runs. Preparing
// touches nothing shared, so it runs on the thread that scanned the entry; keeping it
// (KeepEntryStrings, in directory order) is left with the lookups and inserts that depend
// on what the run kept before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The file names of one entry joined with the folders it holds.
const size_t kBareNamesPerEntry = 64;
// What one entry's texts may hold: no more than the generator keeps of the whole run.
const size_t kEntryStringBytes = size_t{64} << 20;

// A text in TEntryStrings::Text and its path hash. Repeat: the same text came before it in
// the same list of this entry, so that it can add nothing that one did not.
struct TEntryText {
  uint32_t Offset;
  uint32_t Length;
  uint32_t Hash;
  bool Repeat;
};

// What the name generator's search needs of a kept string, from its text alone.
const size_t kStringRanks = 6;
struct TStringRank {
  // The order the strings that are no name yet are derived from in, 0 first: paths of name
  // characters alone, then bare names of them, then the rest; in each group those without
  // a number in the last component (which gives up to a thousand candidates) first.
  uint8_t Rank;
  bool Bare;               // at most one separator, not at the start
  uint32_t ExtensionHash;  // the path hash of a bare string's extension
};

TStringRank RankString(std::string_view text);

struct TEntryStrings {
  std::string Text;  // the texts below, one after another
  // The path strings (ForEachPathString), in the order found, as often as found; each
  // with where the guesses formed for it and the bare names up to it end, and its rank
  // (for the first of a text).
  struct TOccurrence {
    TEntryText String;
    TStringRank Rank;
    uint32_t GuessesEnd;
    uint32_t BareEnd;
  };
  std::vector<TOccurrence> Strings;
  // The strings of name characters read relative to the folder of the entry's name
  // (RelativeToFolder), when it has one, in the order formed.
  std::vector<TEntryText> Guesses;
  // The strings without a separator, the first kBareNamesPerEntry occurrences.
  std::vector<TEntryText> Bare;
  // The name runs (ForEachNameRun) that can give a candidate, in the order found: folders
  // (ending in a separator, every component a word), to be joined with the bare names,
  // and paths without an extension.
  struct TNameRun {
    TEntryText Text;
    bool Folder;
  };
  std::vector<TNameRun> NameRuns;
};

// What the generator can still take of an entry (EntryWants): once a kind of guess reaches
// its bound in an archive it takes none for the rest of that archive, so an entry's
// strings need not be prepared for it.
struct TEntryWants {
  bool Guesses = true;  // strings read relative to the entry's folder
  bool Joined = true;   // folders joined with bare names
  bool Paths = true;    // paths without an extension
};

// The entry's strings from its `runs`; `name` is the name known for the entry, or null.
// Once the texts hold kEntryStringBytes, the strings and runs after are left out.
TEntryStrings PrepareEntryStrings(const std::string& runs, const std::string* name,
                                  TEntryWants wants = {});

// The strings of an entry holding `data`: PrepareEntryStrings of its FindPathRuns, which
// looks for no name runs when neither kind of guess made from them is wanted.
TEntryStrings ScanEntryStrings(const char* data, size_t size, const std::string* name,
                               TEntryWants wants);

// The bytes `strings` holds, for memory bounds.
size_t EntryStringsBytes(const TEntryStrings& strings);

// The text of `text` in `strings`.
std::string_view TextOf(const TEntryStrings& strings, const TEntryText& text);

// Whether `text` holds name characters only: letters, digits and "_-./\".
bool IsPlainName(std::string_view text);
