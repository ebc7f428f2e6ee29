// The name table: every line of the name file under the path hash of its normalised form,
// so that an archive's hashes can be turned back into names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TFileSystem;

// One line of the name file under its hash. A slot with Occupied 0 is free.
struct TNameSlot {
  uint64_t Offset;  // of the line in Text
  uint64_t Length;
  uint32_t Hash;
  uint32_t Occupied;
};

// An open-addressing index: a power-of-two array of slots, at most three quarters full,
// probed linearly from a position mixed from the hash. A million names cost one array and
// one text block instead of a million allocations, and a lookup touches one or two slots.
struct TNameTable {
  std::string Text;               // the lines as read, one after the other
  std::vector<TNameSlot> Slots;   // hash -> its line in Text
  size_t OccupiedSlots = 0;      // one per distinct hash stored
};

// Builds `table` from the name file at `path`; when several lines share a hash the later
// one is kept. Prints "error: cannot read name file" and returns false when the file
// cannot be opened.
bool LoadNameFile(TFileSystem& fileSystem, const std::string& path, TNameTable& table);

// Adds the lines of the name file at `path` to what `table` holds, each over an earlier
// line of its hash, as if the file went on the one before it; the file's text encoding is
// told apart on its own. On failure prints the same line, returns false and leaves the
// table empty.
bool AddNameFile(TFileSystem& fileSystem, const std::string& path, TNameTable& table);

// The line stored for `hash`, or the empty string (which also means "no name").
std::string LookupName(const TNameTable& table, uint32_t hash);
