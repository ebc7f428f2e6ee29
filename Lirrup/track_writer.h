// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_header.h"
#include "platform.h"

// A stream's data payload, wherever it is held.
struct TPayload {
  const uint8_t* Bytes = nullptr;
  uint64_t Size = 0;
};

// Prints the track list and writes every track. No output may truncate one of
// `protectedFiles`, the streams of the run.
void ConvertTracks(const TDravelAudioHeader& header, TPayload data,
                   const TProtectedFiles& protectedFiles);

// ConvertTracks with its lines appended to `lines` instead of printed.
void ConvertTracksInto(const TDravelAudioHeader& header, TPayload data,
                       const TProtectedFiles& protectedFiles, std::vector<std::string>& lines);

// The line that names track `t` in the track list.
std::string TrackLine(const TDravelAudioHeader& header, uint32_t t);

// The key in the pool of a track's output file: names that a case-insensitive file system
// takes for one file give one key.
std::string OutputKey(const std::string& trackName);

// True when another name may reach the track's output file too (a link): keys cannot tell
// its writes from those of the other name, so it must be written alone.
bool OutputMayAliasOf(const std::string& trackName);

// Writes track `t`'s WAV file, or appends to `lines` why it cannot.
void ExtractTrack(const TDravelAudioHeader& header, TPayload data, uint32_t t,
                  const TProtectedFiles& protectedFiles, std::vector<std::string>& lines);
