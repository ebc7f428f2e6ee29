/*
 * Maps 32-bit keys to values by open addressing with linear probing, in a table whose size is a
 * power of two. Value 0 marks a free slot, so values are stored plus one.
 */
#include "hash_index.h"

#include <bit>

static size_t FindSlot(const THashIndex& index, uint32_t key) {
  // Fibonacci hashing on the top bits: path hashes that differ in few bits land apart.
  const size_t mask = index.Slots.size() - 1;
  int bits = std::countr_zero(index.Slots.size());
  // A shift by 64 is undefined, so a one-slot table takes slot 0 directly.
  size_t i = bits == 0 ? 0 : static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  while (index.Slots[i].Value != 0 && index.Slots[i].Key != key) i = (i + 1) & mask;
  return i;
}

bool FindHash(const THashIndex& index, uint32_t key, uint32_t& value) {
  if (index.Slots.empty()) return false;
  const THashSlot& slot = index.Slots[FindSlot(index, key)];
  if (slot.Value == 0) return false;
  value = slot.Value - 1;
  return true;
}

bool HasHash(const THashIndex& index, uint32_t key) {
  uint32_t value;
  return FindHash(index, key, value);
}

bool InsertHash(THashIndex& index, uint32_t key, uint32_t value) {
  // Growing before the probe leaves free slots for it to end at: 16 slots hold 12 keys, and the
  // next insertion doubles them.
  if (index.Count + 1 > index.Slots.size() / 4 * 3) {
    std::vector<THashSlot> old = std::move(index.Slots);
    index.Slots.assign(old.empty() ? 16 : old.size() * 2, THashSlot{0, 0});
    for (const THashSlot& slot : old)
      if (slot.Value != 0) index.Slots[FindSlot(index, slot.Key)] = slot;
  }
  THashSlot& slot = index.Slots[FindSlot(index, key)];
  // A key already present keeps its old value.
  if (slot.Value != 0) return false;
  slot = {key, value + 1};
  ++index.Count;
  return true;
}

size_t HashIndexBytes(const THashIndex& index) {
  return index.Slots.capacity() * sizeof(THashSlot);
}
