// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_header.h"
#include "platform.h"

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

// Prints the track list and writes every track. No output may truncate one of
// `protectedFiles`, the streams of the run.
void ConvertTracks(const TDravelAudioHeader& header, TPayload data,
                   const TProtectedFiles& protectedFiles, TTrackBuffers& buffers);

// The line that opens the track list.
std::string TrackListLine(const TDravelAudioHeader& header);

// Appends track `t`'s line of the track list to `lines`, then writes its WAV file or
// appends why it cannot: "      unsupported track format"; "      read error" when its
// buffers do not fit in memory (nothing is written then) or its data cannot be read;
// "      write error" when its file cannot be created or written. Nothing is thrown.
void ConvertTrack(const TDravelAudioHeader& header, TPayload data, uint32_t t,
                  const TProtectedFiles& protectedFiles, TTrackBuffers& buffers,
                  std::vector<std::string>& lines);

// The key in the pool of a track's output file: names that a case-insensitive file system
// takes for one file give one key.
std::string OutputKey(const std::string& trackName);

// True when another name may reach the track's output file too (a link): keys cannot tell
// its writes from those of the other name, so it must be written alone.
bool OutputMayAliasOf(const std::string& trackName);
