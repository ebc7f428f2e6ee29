// A map from a 32-bit path hash to a 32-bit value (an index into some list): the lookups
// the name generator makes for every candidate, in one array without an allocation per key.
#pragma once

#include <bit>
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

// The slot where `key` is looked for first.
inline size_t FirstHashSlot(const THashIndex& index, uint32_t key) {
  // The key's bits mixed, then Fibonacci hashing on the top bits: path hashes that differ in
  // few bits land apart. The mixing keeps keys met in the order of another Fibonacci table
  // (the name table's lines, and candidates whose hashes differ from theirs by a constant:
  // the same stem under another extension) from being inserted in the order of their
  // slots here, which would pile them into one run of linear probes.
  int bits = std::countr_zero(index.Slots.size());
  uint32_t mixed = key ^ (key >> 16);
  mixed *= 0x85EBCA6Bu;
  mixed ^= mixed >> 13;
  return bits == 0 ? 0 : static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// The slot that holds `key`, or the free one where it would go; the index has slots.
inline size_t FindHashSlot(const THashIndex& index, uint32_t key) {
  const size_t mask = index.Slots.size() - 1;
  size_t i = FirstHashSlot(index, key);
  while (index.Slots[i].Value != 0 && index.Slots[i].Key != key) i = (i + 1) & mask;
  return i;
}

// The value stored under `key`, or false. Inline, as the name generator looks up every
// candidate.
inline bool FindHash(const THashIndex& index, uint32_t key, uint32_t& value) {
  if (index.Slots.empty()) return false;
  const THashSlot& slot = index.Slots[FindHashSlot(index, key)];
  if (slot.Value == 0) return false;
  value = slot.Value - 1;
  return true;
}

inline bool HasHash(const THashIndex& index, uint32_t key) {
  uint32_t value;
  return FindHash(index, key, value);
}

// Stores `value` (below 0xFFFFFFFF) under `key` unless the key is there already; true when
// it was added.
bool InsertHash(THashIndex& index, uint32_t key, uint32_t value);

// Makes room for `count` keys in all, so that inserting up to that many does not grow the
// index on the way.
void ReserveHashes(THashIndex& index, size_t count);

// Asks for the slot where `key` is looked for first, ahead of its lookup: large indexes
// are looked up far from where the last lookup went.
inline void PrefetchHash(const THashIndex& index, uint32_t key) {
  if (!index.Slots.empty()) __builtin_prefetch(&index.Slots[FirstHashSlot(index, key)]);
}

// The bytes the index holds, for memory bounds.
size_t HashIndexBytes(const THashIndex& index);
