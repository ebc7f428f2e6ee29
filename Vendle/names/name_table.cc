// The file is read once to tell its text encoding, then twice more: the first pass counts
// the bytes of the lines so that the text is sized once, the second hashes and stores them,
// the index doubling as the distinct hashes fill it. The lines share one text block and the
// index is one array, which keeps a million-line name file small and quick to load.
#include "names/name_table.h"

#include <bit>
#include <new>

#include "console.h"
#include "names/hash_name.h"
#include "names/name_file.h"
#include "platform/platform.h"

namespace {

size_t SlotOf(const TNameTable& table, uint32_t hash) {
  // Fibonacci hashing: the top bits of the product, so that hashes differing only in their
  // high bits still land apart.
  int bits = std::countr_zero(table.Slots.size());
  return bits == 0 ? 0 : static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// The slot holding `hash`, or the free slot where it would go.
size_t FindSlot(const TNameTable& table, uint32_t hash) {
  const size_t mask = table.Slots.size() - 1;
  size_t i = SlotOf(table, hash);
  while (table.Slots[i].Occupied && table.Slots[i].Hash != hash) i = (i + 1) & mask;
  return i;
}

// Room for `count` lines at most three quarters full; the lines already stored move along.
void ReserveSlots(TNameTable& table, size_t count) {
  size_t size = 1;
  while (size / 4 * 3 < count + 1) size *= 2;
  if (size <= table.Slots.size()) return;
  std::vector<TNameSlot> old = std::move(table.Slots);
  table.Slots.assign(size, TNameSlot{0, 0, 0, 0});
  for (const TNameSlot& slot : old)
    if (slot.Occupied) table.Slots[FindSlot(table, slot.Hash)] = slot;
}

void StoreLine(TNameTable& table, uint32_t hash, const std::string& line) {
  // The file may have grown since it was counted: the index grows with it.
  if (table.OccupiedSlots + 1 > table.Slots.size() / 4 * 3) ReserveSlots(table, table.OccupiedSlots + 1);
  TNameSlot& slot = table.Slots[FindSlot(table, hash)];
  if (!slot.Occupied) ++table.OccupiedSlots;
  slot = {table.Text.size(), line.size(), hash, 1};  // a later line replaces an earlier one
  table.Text += line;
}

// Lines are hashed a batch at a time and their slots fetched ahead, so that the cache
// misses of a large index overlap instead of following one another.
bool ReadNameTable(TFile& file, TNameTable& table) {
  TNameFileFormat format;
  if (!DetectNameFileFormat(file, format)) return false;
  TNameFileReader reader;
  std::string line;
  size_t textSize = 0;
  StartNameFileReader(reader, file, format);
  while (ReadNameLine(reader, line)) textSize += line.size();
  // The index grows with the distinct hashes as they come, so that a file of many lines
  // sharing a few hashes (empty lines, repeats) costs what those few take.
  ReserveSlots(table, table.OccupiedSlots);
  table.Text.reserve(table.Text.size() + textSize);

  if (!SeekTo(file, 0)) return false;
  StartNameFileReader(reader, file, format);
  constexpr size_t kBatch = 16;
  std::string lines[kBatch];
  uint32_t hashes[kBatch];
  for (bool more = true; more;) {
    size_t count = 0;
    while (count < kBatch && (more = ReadNameLine(reader, lines[count]))) {
      hashes[count] = PathHash(lines[count]);
      __builtin_prefetch(&table.Slots[SlotOf(table, hashes[count])]);
      ++count;
    }
    for (size_t i = 0; i < count; ++i) StoreLine(table, hashes[i], lines[i]);
  }
  return true;
}

}  // namespace

bool LoadNameFile(TFileSystem& fileSystem, const std::string& path, TNameTable& table) {
  table = TNameTable();
  return AddNameFile(fileSystem, path, table);
}

bool AddNameFile(TFileSystem& fileSystem, const std::string& path, TNameTable& table) {
  TFile file;
  bool loaded = OpenInputFile(fileSystem, path, omRead, file);
  try {
    loaded = loaded && ReadNameTable(file, table);
  } catch (const std::bad_alloc&) {
    loaded = false;  // a table that memory cannot hold counts as a file that cannot be read
  }
  if (!loaded) {
    table = TNameTable();
    PrintLine("error: cannot read name file");
    return false;
  }
  return true;
}

std::string LookupName(const TNameTable& table, uint32_t hash) {
  if (table.Slots.empty()) return std::string();
  const TNameSlot& slot = table.Slots[FindSlot(table, hash)];
  return slot.Occupied ? table.Text.substr(slot.Offset, slot.Length) : std::string();
}
