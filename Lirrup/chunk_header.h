// The 12-byte header in front of every chunk of an audio stream file.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum TChunkType : uint32_t {
  ctStream = 0x80D,       // outer chunk; its payload is the header chunk and the data chunk
  ctAudioHeader = 0x80E,  // track descriptions
  ctAudioData = 0x80F,    // the interleaved clusters of all tracks
};

// The version stamp every chunk header of a supported file carries.
constexpr uint32_t kLibraryStamp = 0x1803FFFF;

constexpr unsigned kChunkHeaderBytes = 12;

struct TChunkHeader {
  uint32_t ChunkType = 0;
  uint32_t ChunkSize = 0;  // payload bytes after the header
  uint32_t LibraryStamp = 0;
};

// Reads the next 12 bytes of `file` as a chunk header; true only when all 12 were there
// and the stamp is kLibraryStamp.
bool ReadChunkHeader(TFile& file, TChunkHeader& header);
