// An audio stream file, without gaps:
//   0   chunk header, type ctStream (its size is not used)
//   12  chunk header, type ctAudioHeader, then its payload
//       chunk header, type ctAudioData, then its payload
// Whatever follows the data payload is not read. The first thing wrong ends the file
// with one message.
#include "convert_stream.h"

#include <cstdint>
#include <new>
#include <vector>

#include "audio_header.h"
#include "chunk_header.h"
#include "console.h"
#include "track_writer.h"

// Reads the `size` payload bytes that follow the file position `position`. A size larger
// than the rest of the file fails before anything is reserved for it, and so does one
// that memory cannot hold.
static bool ReadPayload(TFile& file, uint64_t& position, uint32_t size,
                        std::vector<uint8_t>& payload) {
  uint64_t fileSize;
  if (!GetFileSize(file, fileSize) || position > fileSize || size > fileSize - position)
    return false;
  try {
    payload.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (ReadBytes(file, payload.data(), size) != size) return false;
  position += size;
  return true;
}

void ConvertStream(TFile& file, const std::string&, const TProtectedFiles& protectedFiles,
                   TOrderedPool* pool) {
  TChunkHeader chunk;
  if (!ReadChunkHeader(file, chunk)) {
    WriteLine("  not a valid or supported RWS file");
    return;
  }
  if (chunk.ChunkType != ctStream) {
    WriteLine("  not a Dravel audio stream");
    return;
  }
  if (!ReadChunkHeader(file, chunk)) {
    WriteLine("  could not read next chunk");
    return;
  }
  if (chunk.ChunkType != ctAudioHeader) {
    WriteLine("  audio header expected");
    return;
  }
  uint64_t position = uint64_t{2} * kChunkHeaderBytes;  // after two chunk headers
  std::vector<uint8_t> headerPayload;
  TDravelAudioHeader header;
  if (!ReadPayload(file, position, chunk.ChunkSize, headerPayload) ||
      !ParseAudioHeader(headerPayload.data(), headerPayload.size(), header)) {
    WriteLine("  invalid audio header");
    return;
  }
  headerPayload = {};
  if (!ReadChunkHeader(file, chunk)) {
    WriteLine("  could not read next chunk");
    return;
  }
  if (chunk.ChunkType != ctAudioData) {
    WriteLine("  audio data expected");
    return;
  }
  position += kChunkHeaderBytes;
  std::vector<uint8_t> data;
  if (!ReadPayload(file, position, chunk.ChunkSize, data)) {
    WriteLine("  invalid audio data");
    return;
  }
  if (pool)
    ConvertTracksOnWorkers(std::move(header), std::move(data), protectedFiles, *pool);
  else
    ConvertTracks(header, data, protectedFiles);
}
