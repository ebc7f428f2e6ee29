// A map from a 32-bit path hash to a 32-bit value (an index into some list): the lookups
// the name generator makes for every candidate, in one array without an allocation per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Open addressing, linear probing, at most three quarters full. A slot's Value is the
// stored value plus one, so that 0 marks a free slot.
struct THashSlot {
  uint32_t Key;
  uint32_t Value;
};

struct THashIndex {
  std::vector<THashSlot> Slots;
  size_t Count = 0;
};

// The value stored under `key`, or false.
bool FindHash(const THashIndex& index, uint32_t key, uint32_t& value);
bool HasHash(const THashIndex& index, uint32_t key);

// Stores `value` (below 0xFFFFFFFF) under `key` unless the key is there already; true when
// it was added.
bool InsertHash(THashIndex& index, uint32_t key, uint32_t value);

// Asks for the slot where `key` is looked for first, ahead of its lookup: large indexes
// are looked up far from where the last lookup went.
void PrefetchHash(const THashIndex& index, uint32_t key);

// The bytes the index holds, for memory bounds.
size_t HashIndexBytes(const THashIndex& index);
