// The name table: every line of the name file under the path hash of its normalised form,
// so that an archive's hashes can be turned back into names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct TNameSpan {
  size_t Offset;
  size_t Length;
};

struct TNameTable {
  std::string Text;                                // the lines as read, one after the other
  std::unordered_map<uint32_t, TNameSpan> Index;   // hash -> its line in Text
};

// Builds `table` from the name file at `path`; when several lines share a hash the later
// one is kept. Prints "error: cannot read name file" and returns false when the file
// cannot be opened.
bool LoadNameFile(const std::string& path, TNameTable& table);

// The line stored for `hash`, or the empty string (which also means "no name").
std::string LookupName(const TNameTable& table, uint32_t hash);
