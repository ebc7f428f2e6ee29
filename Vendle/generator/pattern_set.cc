/*
 * Keeps the patterns back to back in one string and finds each by a hash of its bytes.
 */
#include "generator/pattern_set.h"

bool InsertPattern(TPatternSet& set, std::string_view pattern) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : pattern) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  uint32_t index;
  if (!FindHash(set.Index, hash, index)) {
    InsertHash(set.Index, hash, static_cast<uint32_t>(set.Spans.size()));
    set.Spans.push_back(
        {static_cast<uint32_t>(set.Text.size()), static_cast<uint32_t>(pattern.size())});
    set.Text += pattern;
    return true;
  }
  // Equal hashes do not prove equal patterns: the index keeps the first, and later ones with that
  // hash go to Others.
  const auto [offset, length] = set.Spans[index];
  if (std::string_view(set.Text).substr(offset, length) == pattern) return false;
  return set.Others.emplace(pattern).second;
}
