// Block layout, for C channels (C * 36 bytes):
//   C channel headers of 4 bytes: int16 first sample, uint8 step index, one spare byte;
//   then 8 groups, each of C little-endian uint32 data words (one per channel), every word
//   eight 4-bit codes, lowest bits first.
// Each block starts afresh from its headers; nothing carries over between blocks.
#include "adpcm_decoder.h"

#include "little_endian.h"

const int16_t kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

const int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination) {
  const size_t blockBytes = size_t{channels} * kBlockBytesPerChannel;
  const size_t stride = channels;  // distance between two samples of one channel
  const uint8_t* block = source + position;
  for (size_t b = 0; b < blockCount; ++b) {
    // The channels of a block are independent of each other, so each is decoded whole
    // in turn, straight into its interleaved places.
    for (unsigned c = 0; c < channels; ++c) {
      const uint8_t* header = block + 4 * c;
      int16_t predictor = static_cast<int16_t>(LoadU16(header));
      int stepIndex = header[2] > kMaxStepIndex ? kMaxStepIndex : header[2];
      int16_t* out = destination + c;
      *out = predictor;
      for (unsigned group = 0; group < 8; ++group) {
        uint32_t word = LoadU32(block + 4 * (size_t{channels} * (group + 1) + c));
        unsigned codes = group < 7 ? 8 : 7;
        for (unsigned n = 0; n < codes; ++n, word >>= 4) {
          DecodeNibble(predictor, stepIndex, word & 0xF);
          out += stride;
          *out = predictor;
        }
      }
    }
    block += blockBytes;
    destination += stride * kBlockFrames;
  }
}
