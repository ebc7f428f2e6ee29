// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adpcm_decoder.h"
#include "audio_header.h"
#include "console.h"
#include "platform/platform.h"

// Where a stream's data payload lies: `Size` bytes at `Offset` of `File`, all of which the
// file holds. A track reads its own clusters from there with positioned reads, so that
// several threads may read one stream at once.
struct TPayload {
  const TFile* File = nullptr;
  uint64_t Offset = 0;
  uint64_t Size = 0;
};

// The buffers one thread writes tracks through, kept from track to track: one piece of a
// cluster's ADPCM bytes and its samples. Both have a fixed size, whatever a header claims;
// they are not cleared, so that memory a worker never uses is never touched.
struct TTrackBuffers {
  std::unique_ptr<uint8_t[]> Blocks;    // kTrackBufferBytes
  std::unique_ptr<int16_t[]> Samples;   // kTrackBufferSamples
};

// Most samples decoded at one time, and the ADPCM bytes they come from. Four blocks of the
// most channels a track can have (255) fit.
constexpr uint64_t kTrackBufferSamples = 1 << 16;
constexpr uint64_t kTrackBufferBytes =
    kTrackBufferSamples / kBlockFrames * kBlockBytesPerChannel;
static_assert(kTrackBufferSamples >= uint64_t{255} * kBlockFrames);

// Where a track's writes end in its file but for its last: at multiples of 64 KiB, so that
// the system's cache fills whole runs of pages (a write that begins or ends inside a page
// costs it far more than one that covers it). Decoded samples past the last multiple wait
// at the front of the samples buffer for the next write: less than one alignment, which
// leaves room for a block of the most channels.
constexpr uint64_t kWriteAlignment = 1 << 16;
static_assert(kTrackBufferSamples - kWriteAlignment / sizeof(int16_t) >=
              uint64_t{255} * kBlockFrames);

// Of `waiting` decoded samples that start at byte `offset` of the file, how many to write
// now: those up to the last multiple of kWriteAlignment, or all of them when `all`.
inline uint64_t SamplesToWriteNow(uint64_t offset, uint64_t waiting, bool all) {
  const uint64_t end = offset + waiting * sizeof(int16_t);
  const uint64_t writeEnd = all ? end : end / kWriteAlignment * kWriteAlignment;
  return writeEnd <= offset ? 0 : (writeEnd - offset) / sizeof(int16_t);
}

// Gives `buffers` their size; false when memory cannot hold them.
bool ReserveTrackBuffers(TTrackBuffers& buffers);

// Why a track is not written whole.
enum TTrackFailure {
  tfNone,
  tfUnsupported,  // its sizes cannot be worked out or announced
  tfRead,         // memory cannot hold its buffers (nothing is written), or its data
                  // cannot be read
  tfWrite,        // its file cannot be created or written
};

// A track made ready on the thread that plans the run's writes, before any track after it:
// what is known before its file is opened, and its output prepared.
struct TPlannedTrack {
  uint32_t Track = 0;
  TTrackFailure Known = tfNone;  // set: the track ends with it, nothing opened
  TPreparedOutput Output;
};

// Plans track `t`: its sizes, its output name (refused when the system would take it for a
// device or no Windows name can be it) and its prepared output. A track that fails here
// touches no file and leaves no name with the resolver. Nothing is thrown.
TPlannedTrack PlanTrack(TFileSystem& fileSystem, const TDravelAudioHeader& header, uint32_t t);

// Writes a planned track that nothing is known to hold back, the sequential way: its
// buffers reserved, its output opened, the WAV header and every sample after it, in order.
TTrackFailure WriteTrack(const TDravelAudioHeader& header, TPayload data,
                         const TPlannedTrack& track, const TProtectedFiles& protectedFiles,
                         TTrackBuffers& buffers);

// Appends the track's line of the track list and the line of `failure`, if any, to `lines`,
// marking the run as failed for a failure. Nothing is thrown.
void ReportTrack(const TDravelAudioHeader& header, uint32_t t, TTrackFailure failure,
                 std::vector<std::string>& lines);

// Appends the track's line of the track list to `lines`, then writes its WAV file or
// appends why it cannot: "      unsupported track format", "      read error" or
// "      write error" (TTrackFailure). No output may truncate one of `protectedFiles`, the
// streams of the run. Nothing is thrown.
void ConvertTrack(const TDravelAudioHeader& header, TPayload data, const TPlannedTrack& track,
                  const TProtectedFiles& protectedFiles, TTrackBuffers& buffers,
                  std::vector<std::string>& lines);

// The line that opens the track list.
std::string TrackListLine(const TDravelAudioHeader& header);

// Writes the track list to `console` and plans and writes every track, one after the other.
void ConvertTracks(TFileSystem& fileSystem, const TConsole& console,
                   const TDravelAudioHeader& header, TPayload data,
                   const TProtectedFiles& protectedFiles, TTrackBuffers& buffers);
