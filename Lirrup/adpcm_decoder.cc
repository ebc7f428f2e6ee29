// Block layout, for C channels (C * 36 bytes):
//   C channel headers of 4 bytes: int16 first sample, uint8 step index, one spare byte;
//   then 8 groups, each of C little-endian uint32 data words (one per channel), every word
//   eight 4-bit codes, lowest bits first.
// Each block starts afresh from its headers; nothing carries over between blocks.
#include "adpcm_decoder.h"

#include "little_endian.h"

namespace {

// DecodeNibble for every step index and code at once, so that a code costs two loads
// instead of the arithmetic on the step index's path from one code to the next.
struct TNibbleTables {
  int32_t Difference[kMaxStepIndex + 1][16];
  uint8_t NextIndex[kMaxStepIndex + 1][16];
};

constexpr TNibbleTables MakeNibbleTables() {
  TNibbleTables tables{};
  for (int index = 0; index <= kMaxStepIndex; ++index)
    for (unsigned code = 0; code < 16; ++code) {
      tables.Difference[index][code] = NibbleDifference(index, code);
      tables.NextIndex[index][code] = static_cast<uint8_t>(NextStepIndex(index, code));
    }
  return tables;
}

constexpr TNibbleTables kNibbleTables = MakeNibbleTables();

// One channel of one block: its header, its data words and its places in the output.
struct TLane {
  const uint8_t* Header;
  const uint8_t* Words;  // the first of 8 words, 4 * channels bytes apart
  int16_t* Out;          // its first sample, channels samples apart
};

// Decodes `n` lanes side by side: the lanes share nothing, so the processor can run their
// chains of step indexes, each one table load after the last, at the same time.
template <unsigned n>
void DecodeLanes(const TLane* lanes, size_t channels) {
  int predictor[n], stepIndex[n];
  for (unsigned k = 0; k < n; ++k) {
    predictor[k] = static_cast<int16_t>(LoadU16(lanes[k].Header));
    stepIndex[k] = lanes[k].Header[2] > kMaxStepIndex ? kMaxStepIndex : lanes[k].Header[2];
    lanes[k].Out[0] = static_cast<int16_t>(predictor[k]);
  }
  size_t sample = 0;
  for (unsigned group = 0; group < 8; ++group) {
    uint32_t word[n];
    for (unsigned k = 0; k < n; ++k) word[k] = LoadU32(lanes[k].Words + 4 * channels * group);
    const unsigned codes = group < 7 ? 8 : 7;
    for (unsigned i = 0; i < codes; ++i) {
      sample += channels;
      for (unsigned k = 0; k < n; ++k) {
        unsigned code = word[k] & 0xF;
        word[k] >>= 4;
        int value = predictor[k] + kNibbleTables.Difference[stepIndex[k]][code];
        predictor[k] = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
        stepIndex[k] = kNibbleTables.NextIndex[stepIndex[k]][code];
        lanes[k].Out[sample] = static_cast<int16_t>(predictor[k]);
      }
    }
  }
}

}  // namespace

void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination) {
  const size_t blockBytes = size_t{channels} * kBlockBytesPerChannel;
  const uint8_t* block = source + position;
  // Every channel of every block is a lane of its own; they are decoded four at a time.
  constexpr unsigned kWidth = 4;
  TLane lanes[kWidth];
  unsigned pending = 0;
  for (size_t b = 0; b < blockCount; ++b) {
    for (unsigned c = 0; c < channels; ++c) {
      lanes[pending++] = {block + 4 * size_t{c}, block + 4 * (size_t{channels} + c),
                          destination + c};
      if (pending == kWidth) {
        DecodeLanes<kWidth>(lanes, channels);
        pending = 0;
      }
    }
    block += blockBytes;
    destination += size_t{channels} * kBlockFrames;
  }
  for (unsigned k = 0; k < pending; ++k) DecodeLanes<1>(lanes + k, channels);
}
