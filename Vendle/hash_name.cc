/*
 * Folds slashes and case so that spellings of a path match, and hashes bytes as given, without
 * folding.
 */
#include "hash_name.h"

#include <algorithm>

#include "platform.h"

std::string NormaliseName(const std::string& name) {
  std::string normalised = name;
  std::replace(normalised.begin(), normalised.end(), '/', '\\');
  AnsiUpperCase(normalised);
  return normalised;
}

uint32_t HashName(const std::string& name) {
  uint32_t hash = 0;
  // Bytes from 0x80 count as negative: 0xFF subtracts 1, modulo 2^32.
  for (char c : name)
    hash = hash * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return hash;
}
