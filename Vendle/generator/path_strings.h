// The path-like strings in an entry's bytes: configs, scripts and maps name the files they
// use, so the strings that look like paths are candidates for the names of other entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A candidate and its path hash.
struct TPathString {
  std::string Text;
  uint32_t Hash;
};

// Shortest and longest candidate, in bytes: "a.bc" is the shortest name with an extension,
// and no path the tools hand to the file system is longer than 259 bytes.
const size_t kMinPathString = 4;
const size_t kMaxPathString = 259;
// Longest extension, in letters or digits.
const size_t kMaxExtension = 8;

// Starts a run of FindPathRuns that holds name characters only and ends in no extension.
const char kNameRunMark = '\x01';

// The runs of path characters in `data` that may hold a candidate, each ended by a NUL
// (which no run holds), in the order found: first the runs of printable Windows-1252
// bytes, then the runs of UTF-16LE characters of that set, as Windows-1252 bytes. A run is
// cut at the characters that do not stand in paths (quotes, "=", ",", ";", brackets, "*",
// "?", "|", controls) and holds a "." with an extension after it. Then, each after a
// kNameRunMark, the single-byte runs of name characters (letters, digits and "_-./\")
// around a separator that end in no extension: folders such as "sound/fx/" and paths
// written without their extension; without `nameRuns`, none of those. At most three times
// the size of `data`. The costly part of the scan, and safe to call from any thread.
// With `endAtFolder`, when the first path string (ForEachPathString) is a bare name, the
// name runs after the first folder among them that IsWordyFolder takes may be left out
// (once no folder can be joined, the name generator uses none of them): either all of them
// are, or none.
std::string FindPathRuns(const char* data, size_t size, bool nameRuns = true,
                         bool endAtFolder = false);

// How the sweep of FindPathRuns marks the bytes: a byte at a time, 16 bytes a step (SSE2) or
// 32 (AVX2). FindPathRuns takes the widest the processor has; every one finds the same runs.
enum class TSweep { Plain, Sse2, Avx2 };

// Whether this build, on this processor, has `sweep`.
bool HasSweep(TSweep sweep);

// FindPathRuns with `sweep`, which HasSweep allows.
std::string FindPathRunsWith(TSweep sweep, const char* data, size_t size, bool nameRuns = true,
                             bool endAtFolder = false);

// Whether every component of the folder `text` (a name run that ends in a separator) has
// two characters or more and a letter: binary data is full of short runs around a
// separator that are no folders.
bool IsWordyFolder(std::string_view text);

// Receives a candidate; returns false to stop.
typedef std::function<bool(std::string_view text)> TTakePathString;

// Every candidate of `runs` (from FindPathRuns; the name runs are none), in the order found, the same text as often
// as it stands there: for each run the whole run, then its pieces between spaces; after
// each, its tails that start after a "/" or "\" (data often names a file relative to a
// folder). A string counts when it holds kMinPathString to kMaxPathString bytes and ends in
// an extension: "." and 1 to kMaxExtension ASCII letters or digits, at least one a letter.
// Entries are files, and the extension is what tells a name from the printable runs that
// binary data and prose are full of.
void ForEachPathString(const std::string& runs, const TTakePathString& take);

// Where the name runs of `runs` start: they come after the other runs, and their mark is
// no path character, so the first mark is the first of them.
inline size_t NameRunsBegin(const std::string& runs) {
  return std::min(runs.find(kNameRunMark), runs.size());
}

// The name runs of `runs` (those after a kNameRunMark), in the order found, without the
// mark; `take` returns false to stop. Inline, as the generator walks a great many of them.
template <typename TTake>
void ForEachNameRun(const std::string& runs, TTake&& take) {
  for (size_t begin = NameRunsBegin(runs); begin < runs.size();) {
    size_t end = runs.find('\0', begin);
    if (end == std::string::npos) end = runs.size();
    if (!take(std::string_view(runs.data() + begin + 1, end - begin - 1))) return;
    begin = end + 1;
  }
}

// The candidates of ForEachPathString, each path hash once, with their hashes. Stops adding
// once the strings found take `maxBytes` of memory, their texts and what keeps them.
std::vector<TPathString> PathStringsOfRuns(const std::string& runs, size_t maxBytes = SIZE_MAX);

// PathStringsOfRuns(FindPathRuns(data, size), maxBytes).
std::vector<TPathString> ScanPathStrings(const char* data, size_t size, size_t maxBytes = SIZE_MAX);
