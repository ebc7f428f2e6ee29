// An audio stream file, without gaps:
//   0   chunk header, type ctStream (its size is not used)
//   12  chunk header, type ctAudioHeader, then its payload
//       chunk header, type ctAudioData, then its payload
// Whatever follows the data payload is not read. The first thing wrong ends the file
// with one message.
#include "convert_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

// Streams whose data payload is at most this size are read and converted by one worker,
// track after track: for them the main thread's reading, not the tracks, is what takes
// the time. Larger ones are read by the main thread and their tracks spread over workers.
static const uint32_t kStreamJobBytes = uint32_t{1} << 20;

namespace {

// A stream handed to a worker whole: done, it closes its file and gives its bytes back to
// the pool.
struct TStreamJob {
  TFile File;
  TDravelAudioHeader Header;
  TOrderedPool& Pool;
  uint64_t Bytes;

  TStreamJob(TFile file, TDravelAudioHeader header, TOrderedPool& pool, uint64_t bytes)
      : File(std::move(file)), Header(std::move(header)), Pool(pool), Bytes(bytes) {}
  TStreamJob(const TStreamJob&) = delete;
  TStreamJob& operator=(const TStreamJob&) = delete;
  ~TStreamJob() { FreePoolBytes(Pool, Bytes); }
};

}  // namespace

// The output keys of every track of a stream, so that its job runs after every earlier job
// writing one of its files and before every later one.
static std::vector<std::string> StreamKeys(const TDravelAudioHeader& header) {
  std::vector<std::string> keys;
  for (const std::string& name : header.TrackNames) keys.push_back(OutputKey(name));
  return keys;
}

// Reads the payload and writes the tracks on a worker, with the lines of the sequential
// run in their order. The stream's file stays open until then. It counts against the
// pool's byte window as the largest payload of this kind, so that the window bounds the
// stream files held open along with the memory.
static void ConvertStreamOnWorker(TFile file, uint64_t position, uint32_t size,
                                  TDravelAudioHeader header,
                                  const TProtectedFiles& protectedFiles, TOrderedPool& pool) {
  // A stream with a file another name may reach is converted alone.
  bool alone = std::any_of(header.TrackNames.begin(), header.TrackNames.end(), OutputMayAliasOf);
  if (alone) DrainPool(pool);
  AdmitPoolBytes(pool, kStreamJobBytes);
  auto stream =
      std::make_shared<TStreamJob>(std::move(file), std::move(header), pool, kStreamJobBytes);
  std::vector<std::string> keys = StreamKeys(stream->Header);
  SubmitJob(pool, std::move(keys),
            [stream, position, size, &protectedFiles](unsigned,
                                                       std::vector<std::string>& lines) {
              uint64_t at = position;
              std::vector<uint8_t> data;
              if (!ReadPayload(stream->File, at, size, data)) {
                lines.push_back("  invalid audio data");
                return;
              }
              ConvertTracksInto(stream->Header, {data.data(), data.size()}, protectedFiles,
                                lines);
            });
  if (alone) DrainPool(pool);
}

// The least a worker reads of a large stream's data at one time.
static const uint64_t kSliceBytes = uint64_t{1} << 20;

namespace {

// A stream too large for one worker: workers read its data slice by slice, then write its
// tracks. Every job but the slices waits until all slices are read. Workers take the
// earliest runnable job first and the slices are queued before the stream's other jobs,
// so every slice has been taken by a worker before any job starts waiting for it.
struct TLargeStream {
  TFile File;
  TDravelAudioHeader Header;
  TOrderedPool& Pool;
  uint64_t Bytes;
  std::unique_ptr<uint8_t[]> Data;  // not cleared: the slices fill all of it

  std::mutex Mutex;
  std::condition_variable SlicesRead;
  uint64_t SlicesLeft;
  bool ReadFailed = false;

  TLargeStream(TFile file, TDravelAudioHeader header, TOrderedPool& pool, uint64_t bytes,
               std::unique_ptr<uint8_t[]> data, uint64_t slices)
      : File(std::move(file)), Header(std::move(header)), Pool(pool), Bytes(bytes),
        Data(std::move(data)), SlicesLeft(slices) {}
  TLargeStream(const TLargeStream&) = delete;
  TLargeStream& operator=(const TLargeStream&) = delete;
  ~TLargeStream() { FreePoolBytes(Pool, Bytes); }
};

void FinishSlice(TLargeStream& stream, bool read) {
  std::lock_guard<std::mutex> lock(stream.Mutex);
  if (!read) stream.ReadFailed = true;
  if (--stream.SlicesLeft == 0) stream.SlicesRead.notify_all();
}

// Waits for the slices; true when the whole payload was read.
bool WaitForSlices(TLargeStream& stream) {
  std::unique_lock<std::mutex> lock(stream.Mutex);
  stream.SlicesRead.wait(lock, [&] { return stream.SlicesLeft == 0; });
  return !stream.ReadFailed;
}

}  // namespace

// The `size` data payload bytes at file offset `offset` read by workers, and the tracks
// written by workers, with the lines of the sequential run in their order: the track list,
// or the message that the data could not be read.
static void ConvertLargeStream(TFile file, uint64_t offset, uint32_t size,
                               TDravelAudioHeader header,
                               const TProtectedFiles& protectedFiles, TOrderedPool& pool) {
  uint64_t fileSize;
  if (!GetFileSize(file, fileSize) || offset > fileSize || size > fileSize - offset) {
    WriteLine("  invalid audio data");
    return;
  }
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (!data) {
    WriteLine("  invalid audio data");
    return;
  }
  AdmitPoolBytes(pool, size);
  uint64_t slices = std::clamp<uint64_t>(size / kSliceBytes, 1, pool.Threads.size());
  auto stream = std::make_shared<TLargeStream>(std::move(file), std::move(header), pool, size,
                                               std::move(data), slices);
  for (uint64_t k = 0; k < slices; ++k) {
    uint64_t begin = size * k / slices, end = size * (k + 1) / slices;
    SubmitJob(pool, std::string(),
              [stream, offset, begin, end](unsigned, std::vector<std::string>&) {
                FinishSlice(*stream, ReadBytesAt(stream->File, offset + begin,
                                                 stream->Data.get() + begin, end - begin));
              });
  }
  SubmitJob(pool, std::string(), [stream](unsigned, std::vector<std::string>& lines) {
    lines.push_back(WaitForSlices(*stream)
                        ? Format("  stream contains %u track(s):", stream->Header.TrackCount)
                        : "  invalid audio data");
  });
  for (uint32_t t = 0; t < stream->Header.TrackCount; ++t) {
    // A file another name may reach is written alone.
    bool alone = OutputMayAliasOf(stream->Header.TrackNames[t]);
    if (alone) DrainPool(pool);
    SubmitJob(pool, OutputKey(stream->Header.TrackNames[t]),
              [stream, t, &protectedFiles](unsigned, std::vector<std::string>& lines) {
                if (!WaitForSlices(*stream)) return;
                lines.push_back(TrackLine(stream->Header, t));
                ExtractTrack(stream->Header, {stream->Data.get(), stream->Bytes}, t,
                             protectedFiles, lines);
              });
    if (alone) DrainPool(pool);
  }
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
  if (pool && chunk.ChunkSize <= kStreamJobBytes) {
    ConvertStreamOnWorker(std::move(file), position, chunk.ChunkSize, std::move(header),
                          protectedFiles, *pool);
    return;
  }
  if (pool) {
    ConvertLargeStream(std::move(file), position, chunk.ChunkSize, std::move(header),
                       protectedFiles, *pool);
    return;
  }
  std::vector<uint8_t> data;
  if (!ReadPayload(file, position, chunk.ChunkSize, data)) {
    WriteLine("  invalid audio data");
    return;
  }
  ConvertTracks(header, {data.data(), data.size()}, protectedFiles);
}
