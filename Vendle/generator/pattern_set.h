// The patterns the name generator has derived from (the numbered sequences and the stems
// of DeriveName, name_derivations.h): a set of byte strings, each found by a hash of its
// bytes and compared in full, so that a name of a sequence met once more costs one lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generator/hash_index.h"

struct TPatternSet {
  std::string Text;
  std::vector<std::pair<uint32_t, uint32_t>> Spans;  // offset and length in Text
  THashIndex Index;                                  // hash -> index in Spans
  // The patterns whose hash another pattern held already.
  std::unordered_set<std::string> Others;
};

// Adds `pattern`; true when it was not in the set yet.
bool InsertPattern(TPatternSet& set, std::string_view pattern);
