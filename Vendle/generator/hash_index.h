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
  // With Filtered, eight bits per slot, each set where a key lies whose mixed value
  // (HashPlace) starts with its number: a large index that is mostly asked for keys it
  // does not hold answers most of them from these, an eighth of its size, without the
  // walk through its slots far from the last one.
  bool Filtered = false;
  std::vector<uint64_t> Filter;
};

// An empty index that keeps the filter.
inline THashIndex FilteredHashIndex() {
  THashIndex index;
  index.Filtered = true;
  return index;
}

// The key's bits mixed, then Fibonacci hashing: the top bits of the result place the key.
// Path hashes that differ in few bits land apart; the mixing keeps keys met in the order
// of another Fibonacci table (the name table's lines, and candidates whose hashes differ
// from theirs by a constant: the same stem under another extension) from being inserted
// in the order of their slots here, which would pile them into one run of linear probes.
inline uint64_t HashPlace(uint32_t key) {
  uint32_t mixed = key ^ (key >> 16);
  mixed *= 0x85EBCA6Bu;
  mixed ^= mixed >> 13;
  return mixed * 0x9E3779B97F4A7C15ull;
}

// The slot where `key` is looked for first.
inline size_t FirstHashSlot(const THashIndex& index, uint32_t key) {
  int bits = std::countr_zero(index.Slots.size());
  return bits == 0 ? 0 : static_cast<size_t>(HashPlace(key) >> (64 - bits));
}

// The filter bit of `key`: three bits more of its place than its first slot takes.
inline size_t FilterBit(const THashIndex& index, uint32_t key) {
  return static_cast<size_t>(HashPlace(key) >> (64 - 3 - std::countr_zero(index.Slots.size())));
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
  if (index.Filtered) {
    const size_t bit = FilterBit(index, key);
    if (!(index.Filter[bit / 64] >> (bit % 64) & 1)) return false;
  }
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
// are looked up far from where the last lookup went. Always inlined: g++ takes a function
// whose only effect is a prefetch for one without effects and drops the calls to it.
[[gnu::always_inline]] inline void PrefetchHash(const THashIndex& index, uint32_t key) {
  if (index.Slots.empty()) return;
  if (index.Filtered) __builtin_prefetch(&index.Filter[FilterBit(index, key) / 64]);
  __builtin_prefetch(&index.Slots[FirstHashSlot(index, key)]);
}

// The bytes the index holds, for memory bounds.
size_t HashIndexBytes(const THashIndex& index);
