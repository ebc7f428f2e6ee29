// Cuts the data payload of a stream into its tracks and writes each as a 16-bit PCM WAV
// file in the current directory, named after the track.
#pragma once

#include <cstdint>
#include <vector>

#include "audio_header.h"
#include "platform.h"

// Prints the track list and writes every track. `streamFile` is the stream being read: no
// output may truncate it.
void ConvertTracks(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                   const TFile& streamFile);

// Writes track `t`'s WAV file, or prints why it cannot.
void ExtractTrack(const TDravelAudioHeader& header, const std::vector<uint8_t>& data,
                  uint32_t t, const TFile& streamFile);
