// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <vector>

#include "audio_header.h"
#include "platform.h"

// Prints the track list and writes every track. No output may truncate one of
// `protectedFiles`, the streams of the run.
void ConvertTracks(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                   const TProtectedFiles& protectedFiles);

// Writes track `t`'s WAV file, or prints why it cannot.
void ExtractTrack(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                  uint32_t t, const TProtectedFiles& protectedFiles);
