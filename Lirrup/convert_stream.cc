// An audio stream file, without gaps:
//   0   chunk header, type ctStream (its size is not used)
//   12  chunk header, type ctAudioHeader, then its payload
//       chunk header, type ctAudioData, then its payload
// Whatever follows the data payload is not read. The first thing wrong ends the file
// with one message.
#include "convert_stream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "audio_header.h"
#include "chunk_header.h"
#include "console.h"
#include "run_status.h"
#include "pooled_tracks.h"
#include "track_writer.h"

namespace {

// True when the file holds `size` bytes after `position`.
bool FileHolds(const TFile& file, uint64_t position, uint64_t size) {
  uint64_t fileSize;
  return GetFileSize(file, fileSize) && position <= fileSize && size <= fileSize - position;
}

// Reads and parses the `size` header payload bytes that follow the file position
// `position`. A size larger than the rest of the file fails before anything is reserved
// for it, and so does a header that memory cannot hold.
bool ReadAudioHeader(TFile& file, uint64_t& position, uint32_t size,
                     TDravelAudioHeader& header) {
  if (!FileHolds(file, position, size)) return false;
  try {
    std::vector<uint8_t> payload(size);
    if (ReadBytes(file, payload.data(), size) != size) return false;
    position += size;
    return ParseAudioHeader(payload.data(), payload.size(), header);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

unsigned ReserveConverterBuffers(TStreamConverter& converter, unsigned threads) {
  try {
    converter.Buffers.resize(threads);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  unsigned reserved = 0;
  while (reserved < threads && ReserveTrackBuffers(converter.Buffers[reserved])) ++reserved;
  converter.Buffers.resize(std::max(reserved, 1u));
  return reserved;
}

void ConvertStream(const TConsole& console, TFile& file, const std::string&,
                   const TProtectedFiles& protectedFiles, TStreamConverter& converter) {
  TChunkHeader chunk;
  if (!ReadChunkHeader(file, chunk)) {
    WriteFailure(console, "  not a valid or supported RWS file");
    return;
  }
  if (chunk.ChunkType != ctStream) {
    WriteFailure(console, "  not a Dravel audio stream");
    return;
  }
  if (!ReadChunkHeader(file, chunk)) {
    WriteFailure(console, "  could not read next chunk");
    return;
  }
  if (chunk.ChunkType != ctAudioHeader) {
    WriteFailure(console, "  audio header expected");
    return;
  }
  uint64_t position = uint64_t{2} * kChunkHeaderBytes;  // after two chunk headers
  TDravelAudioHeader header;
  if (!ReadAudioHeader(file, position, chunk.ChunkSize, header)) {
    WriteFailure(console, "  invalid audio header");
    return;
  }
  if (!ReadChunkHeader(file, chunk)) {
    WriteFailure(console, "  could not read next chunk");
    return;
  }
  if (chunk.ChunkType != ctAudioData) {
    WriteFailure(console, "  audio data expected");
    return;
  }
  position += kChunkHeaderBytes;
  // The tracks read their clusters themselves, each from the offsets the header fixes; the
  // payload need only be there.
  if (!FileHolds(file, position, chunk.ChunkSize)) {
    WriteFailure(console, "  invalid audio data");
    return;
  }
  if (converter.Pool) {
    ConvertTracksOnWorkers(console, file, position, chunk.ChunkSize, header, protectedFiles,
                           converter);
    return;
  }
  if (converter.Buffers.empty()) converter.Buffers.resize(1);
  ConvertTracks(*converter.Files, console, header, {&file, position, chunk.ChunkSize}, protectedFiles,
                converter.Buffers[0]);
}
