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

inline constexpr int16_t kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

inline constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8,
                                            -1, -1, -1, -1, 2, 4, 6, 8};

// What one code adds to the predictor at a step index, before clamping. Shift-and-add, not
// a multiply: the rounding of each term is part of the format.
constexpr int NibbleDifference(int stepIndex, unsigned code) {
  int step = kStepTable[stepIndex];
  int diff = step >> 3;
  if (code & 4) diff += step;
  if (code & 2) diff += step >> 1;
  if (code & 1) diff += step >> 2;
  return code & 8 ? -diff : diff;
}

constexpr int NextStepIndex(int stepIndex, unsigned code) {
  int next = stepIndex + kIndexTable[code];
  return next < 0 ? 0 : next > kMaxStepIndex ? kMaxStepIndex : next;
}

// Decodes `blockCount` consecutive blocks of `channels` channels (1 to 255) starting at
// byte `position` of `source` into `destination`, which receives blockCount * 64 *
// channels samples from its first element on. Every block lies wholly inside `source`;
// the caller sees to that.
void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination);
