// Chunk header: uint32 type, uint32 payload size, uint32 version stamp, little-endian.
#include "chunk_header.h"

#include "little_endian.h"

bool ReadChunkHeader(TFile& file, TChunkHeader& header) {
  uint8_t bytes[kChunkHeaderBytes];
  if (ReadBytes(file, bytes, sizeof bytes) != sizeof bytes) return false;
  header.ChunkType = LoadU32(bytes);
  header.ChunkSize = LoadU32(bytes + 4);
  header.LibraryStamp = LoadU32(bytes + 8);
  return header.LibraryStamp == kLibraryStamp;
}
