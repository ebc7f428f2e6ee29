#include "generator/hash_index.h"

bool InsertHash(THashIndex& index, uint32_t key, uint32_t value) {
  if (index.Count + 1 > index.Slots.size() / 4 * 3) {
    std::vector<THashSlot> old = std::move(index.Slots);
    index.Slots.assign(old.empty() ? 16 : old.size() * 2, THashSlot{0, 0});
    for (const THashSlot& slot : old)
      if (slot.Value != 0) index.Slots[FindHashSlot(index, slot.Key)] = slot;
  }
  THashSlot& slot = index.Slots[FindHashSlot(index, key)];
  if (slot.Value != 0) return false;
  slot = {key, value + 1};
  ++index.Count;
  return true;
}

size_t HashIndexBytes(const THashIndex& index) {
  return index.Slots.capacity() * sizeof(THashSlot);
}
