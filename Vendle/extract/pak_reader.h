// The PAK archive format: the header, the directory, and the bounds and reading of each
// entry's stored bytes. Every count and length from the archive is checked against the
// archive's size before room is made for it.
//
// Layout, all integers little-endian uint32:
//   0  EntryCount
//   4  (not interpreted)
//   8  EntryCount directory entries of 16 bytes each
#pragma once

#include <cstdint>
#include <vector>

#include "extract/entry_buffer.h"
#include "platform/platform.h"

struct TDirEntry {
  uint32_t NameHash;    // HashName of the entry's normalised path
  uint32_t Offset;      // of the stored bytes, from the start of the archive
  uint32_t Size;        // of the content
  uint32_t PackedSize;  // of the zlib stream; 0 when the content is stored as it is
};

typedef std::vector<TDirEntry> TDirEntries;

// Reads the header of `archive`, open at byte 0, and gives its EntryCount; false when the
// archive is shorter than a header.
bool ReadPakHeader(TFile& archive, uint32_t& entryCount);

// Reads the `entryCount` directory entries that follow the header of an archive of
// `archiveSize` bytes; false when the archive cannot hold them, memory cannot hold them or
// they cannot be read.
bool ReadDirectory(const TFile& archive, uint64_t archiveSize, uint32_t entryCount,
                   TDirEntries& entries);

// The number of bytes the archive holds for `entry`: its zlib stream, or its content.
uint64_t StoredLength(const TDirEntry& entry);

// Whether the stored bytes of `entry` lie inside an archive of `archiveSize` bytes.
bool StoredInsideArchive(const TDirEntry& entry, uint64_t archiveSize);

// The stored bytes of `entry`, which must lie inside the archive, into `stored`; false
// when they do not, when memory cannot hold them or when they cannot be read.
bool ReadStored(const TFile& archive, uint64_t archiveSize, const TDirEntry& entry,
                TBuffer& stored);
