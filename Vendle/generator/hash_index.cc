/*
 * Grows and fills the hash index: reserving and inserting both grow it through Rehash, which
 * places every key anew, since a key's slot and filter bit both depend on the slot count.
 */
#include "generator/hash_index.h"

namespace {

void SetFilterBit(THashIndex& index, uint32_t key) {
  const size_t bit = FilterBit(index, key);
  index.Filter[bit / 64] |= uint64_t{1} << (bit % 64);
}

// Moves the keys into `slots` slots (a power of two).
void Rehash(THashIndex& index, size_t slots) {
  std::vector<THashSlot> old = std::move(index.Slots);
  index.Slots.assign(slots, THashSlot{0, 0});
  // Eight bits per slot, in 64-bit words: 16 slots take 2 words.
  if (index.Filtered) index.Filter.assign(slots * 8 / 64, 0);
  for (const THashSlot& slot : old)
    if (slot.Value != 0) {
      index.Slots[FindHashSlot(index, slot.Key)] = slot;
      if (index.Filtered) SetFilterBit(index, slot.Key);
    }
}

}  // namespace

void ReserveHashes(THashIndex& index, size_t count) {
  size_t slots = index.Slots.empty() ? 16 : index.Slots.size();
  while (count > slots / 4 * 3) slots *= 2;
  if (slots != index.Slots.size()) Rehash(index, slots);
}

bool InsertHash(THashIndex& index, uint32_t key, uint32_t value) {
  // With no slots yet the first key makes 16; the 13th key exceeds 16 / 4 * 3 = 12 and doubles
  // them to 32.
  if (index.Count + 1 > index.Slots.size() / 4 * 3)
    Rehash(index, index.Slots.empty() ? 16 : index.Slots.size() * 2);
  THashSlot& slot = index.Slots[FindHashSlot(index, key)];
  if (slot.Value != 0) return false;
  slot = {key, value + 1};
  ++index.Count;
  if (index.Filtered) SetFilterBit(index, key);
  return true;
}

size_t HashIndexBytes(const THashIndex& index) {
  return index.Slots.capacity() * sizeof(THashSlot);
}
