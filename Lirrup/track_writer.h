// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// cluster's ADPCM bytes and its samples. Both have a fixed size, whatever a header claims.
struct TTrackBuffers {
  std::vector<uint8_t> Blocks;
  std::vector<int16_t> Samples;
};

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
