#include "generator/hash_index.h"

#include <bit>

namespace {

// The slot where `key` is looked for first.
size_t FirstSlot(const THashIndex& index, uint32_t key) {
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

size_t FindSlot(const THashIndex& index, uint32_t key) {
  const size_t mask = index.Slots.size() - 1;
  size_t i = FirstSlot(index, key);
  while (index.Slots[i].Value != 0 && index.Slots[i].Key != key) i = (i + 1) & mask;
  return i;
}

}  // namespace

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
  if (index.Count + 1 > index.Slots.size() / 4 * 3) {
    std::vector<THashSlot> old = std::move(index.Slots);
    index.Slots.assign(old.empty() ? 16 : old.size() * 2, THashSlot{0, 0});
    for (const THashSlot& slot : old)
      if (slot.Value != 0) index.Slots[FindSlot(index, slot.Key)] = slot;
  }
  THashSlot& slot = index.Slots[FindSlot(index, key)];
  if (slot.Value != 0) return false;
  slot = {key, value + 1};
  ++index.Count;
  return true;
}

void PrefetchHash(const THashIndex& index, uint32_t key) {
  if (!index.Slots.empty()) __builtin_prefetch(&index.Slots[FirstSlot(index, key)]);
}

size_t HashIndexBytes(const THashIndex& index) {
  return index.Slots.capacity() * sizeof(THashSlot);
}
