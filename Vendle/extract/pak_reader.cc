/*
 * Reads the 8-byte header, the directory of 16-byte records behind it, and the stored bytes of
 * single entries. Sizes named by the archive are checked against its real length before room is
 * allocated for them.
 */
#include "extract/pak_reader.h"

#include <new>

#include "little_endian.h"

namespace {

const uint64_t kHeaderSize = 8;
const uint64_t kDirEntrySize = 16;

}  // namespace

bool ReadPakHeader(TFile& archive, uint32_t& entryCount) {
  unsigned char header[kHeaderSize];
  if (ReadBytes(archive, header, sizeof header) < sizeof header) return false;
  entryCount = LoadU32(header);
  return true;
}

bool ReadDirectory(const TFile& archive, uint64_t archiveSize, uint32_t entryCount,
                   TDirEntries& entries) {
  // The 64-bit kDirEntrySize keeps the product from wrapping, even for a count of 0xFFFFFFFF.
  uint64_t directorySize = entryCount * kDirEntrySize;
  // Tested first, as the unsigned subtraction would wrap below 8 bytes. A 40-byte archive leaves
  // 32, so two entries fit and three fail.
  if (archiveSize < kHeaderSize || directorySize > archiveSize - kHeaderSize) return false;
  TBuffer raw;
  if (!AllocateBuffer(raw, directorySize) ||
      !ReadBytesAt(archive, kHeaderSize, raw.Data.get(), raw.Size))
    return false;
  try {
    entries.resize(entryCount);
  } catch (const std::bad_alloc&) {
    return false;  // a directory memory cannot hold counts as one that cannot be read
  }
  for (uint32_t i = 0; i < entryCount; ++i) {
    const unsigned char* field =
        reinterpret_cast<const unsigned char*>(raw.Data.get()) + i * kDirEntrySize;
    entries[i] = {LoadU32(field), LoadU32(field + 4), LoadU32(field + 8), LoadU32(field + 12)};
  }
  return true;
}

uint64_t StoredLength(const TDirEntry& entry) {
  // A PackedSize of 0 marks an uncompressed entry, which takes Size bytes in the archive.
  return entry.PackedSize != 0 ? entry.PackedSize : entry.Size;
}

bool StoredInsideArchive(const TDirEntry& entry, uint64_t archiveSize) {
  uint64_t length = StoredLength(entry);
  // In a 100-byte archive, an entry at 90 may hold 10 bytes but not 11.
  return entry.Offset <= archiveSize && length <= archiveSize - entry.Offset;
}

bool ReadStored(const TFile& archive, uint64_t archiveSize, const TDirEntry& entry,
                TBuffer& stored) {
  uint64_t length = StoredLength(entry);
  // No bytes are read from anywhere, also past the end: an empty entry is an empty file.
  if (length > 0 && !StoredInsideArchive(entry, archiveSize)) return false;
  return AllocateBuffer(stored, length) &&
         ReadBytesAt(archive, entry.Offset, stored.Data.get(), stored.Size);
}
