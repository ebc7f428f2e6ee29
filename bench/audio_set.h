// The audio part of the benchmark workload: RWS streams of generated music and speech-like
// tracks, the same ADPCM blocks as standard IMA ADPCM WAV files for the peers, and the PCM
// WAV files the converter must write, decoded here by the plain per-nibble form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TAudioTrackPlan {
  std::string Name;
  uint32_t SampleRate;
  uint8_t Channels;
  double Seconds;
};

// One stream per inner vector, written as `<prefix><index>.RWS` (or `<prefix>.RWS` for a
// single stream) into `directory`, with wav/<track>.wav (IMA ADPCM) and
// expected/<track>.wav (16-bit PCM) beside it.
bool WriteAudioSet(const std::string& directory, const std::string& prefix,
                   const std::vector<std::vector<TAudioTrackPlan>>& streams);
