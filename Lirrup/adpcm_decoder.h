// The 4-bit IMA ADPCM decoder of the audio tracks: runs of fixed-size blocks, channels
// interleaved word by word, decoded into interleaved signed 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>

// Samples per channel that one block yields: the header sample and 63 codes. The eighth
// code of each channel's last data word is not decoded.
constexpr unsigned kBlockFrames = 64;

// Bytes per channel in one block: a 4-byte header and eight 4-byte data words.
constexpr unsigned kBlockBytesPerChannel = 36;

constexpr int kMaxStepIndex = 88;

extern const int16_t kStepTable[kMaxStepIndex + 1];
extern const int8_t kIndexTable[16];

// Runs one 4-bit code through one channel's state; the new predictor is the next sample.
inline void DecodeNibble(int16_t& predictor, int& stepIndex, unsigned code) {
  int step = kStepTable[stepIndex];
  // Shift-and-add, not a multiply: the rounding of each term is part of the format.
  int diff = step >> 3;
  if (code & 4) diff += step;
  if (code & 2) diff += step >> 1;
  if (code & 1) diff += step >> 2;
  if (code & 8) diff = -diff;
  int sample = predictor + diff;
  predictor = static_cast<int16_t>(sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample);
  stepIndex += kIndexTable[code];
  stepIndex = stepIndex < 0 ? 0 : stepIndex > kMaxStepIndex ? kMaxStepIndex : stepIndex;
}

// Decodes `blockCount` consecutive blocks of `channels` channels (1 to 255) starting at
// byte `position` of `source` into `destination`, which receives blockCount * 64 *
// channels samples from its first element on. Every block lies wholly inside `source`;
// the caller sees to that.
void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination);
