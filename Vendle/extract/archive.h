// The PAK archive handler: reads the header and the directory and writes every entry
// under its looked-up or generated name.
//
// Layout, all integers little-endian uint32:
//   0  EntryCount
//   4  (not interpreted)
//   8  EntryCount directory entries of 16 bytes each
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run_state.h"

struct TDirEntry {
  uint32_t NameHash;    // HashName of the entry's normalised path
  uint32_t Offset;      // of the stored bytes, from the start of the archive
  uint32_t Size;        // of the content
  uint32_t PackedSize;  // of the zlib stream; 0 when the content is stored as it is
};

typedef std::vector<TDirEntry> TDirEntries;

// Handles one archive of `run`, open at byte 0, whose found name is `archiveName`.
void ProcessArchive(TRunState& run, TFile& archive, const std::string& archiveName);
