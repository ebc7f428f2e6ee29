// Block layout, for C channels (C * 36 bytes):
//   C channel headers of 4 bytes: int16 first sample, uint8 step index, one spare byte;
//   then 8 groups, each of C little-endian uint32 data words (one per channel), every word
//   eight 4-bit codes, lowest bits first.
// Each block starts afresh from its headers; nothing carries over between blocks.
#include "adpcm_decoder.h"

#include "little_endian.h"

namespace {

// NibbleDifference and NextStepIndex for every step index and code at once, packed into
// one word per pair so that a code costs a single load: the difference in the high bits (it
// needs 17 with its sign), and the row of the next step index (index * 16, at most 1408) in
// the low 11. The step index's chain from one code to the next is then an add, a load and
// a mask.
constexpr int kRowBits = 11;
constexpr int32_t kRowMask = (1 << kRowBits) - 1;

struct TNibbleTable {
  int32_t Entry[(kMaxStepIndex + 1) * 16];
};

constexpr TNibbleTable MakeNibbleTable() {
  TNibbleTable table{};
  for (int index = 0; index <= kMaxStepIndex; ++index)
    for (unsigned code = 0; code < 16; ++code)
      table.Entry[index * 16 + code] =
          NibbleDifference(index, code) * (1 << kRowBits) + NextStepIndex(index, code) * 16;
  return table;
}

constexpr TNibbleTable kNibbleTable = MakeNibbleTable();

// One channel of one block: its header, its data words and its places in the output.
struct TLane {
  const uint8_t* Header;
  const uint8_t* Words;  // the first of 8 words, 4 * channels bytes apart
  int16_t* Out;          // its first sample, channels samples apart
};

// Lanes given one by one, for any channel count.
struct TLaneList {
  const TLane* Lanes;
  size_t Channels;
  const uint8_t* Header(unsigned k) const { return Lanes[k].Header; }
  const uint8_t* Words(unsigned k) const { return Lanes[k].Words; }
  int16_t* Out(unsigned k) const { return Lanes[k].Out; }
};

// Lane k is channel k % C of block k / C of a run of whole blocks: every address is a
// constant offset from the run's start, which leaves the registers to the lanes' state.
template <unsigned C>
struct TBlockRun {
  static constexpr size_t Channels = C;
  const uint8_t* Block;
  int16_t* First;
  const uint8_t* Header(unsigned k) const {
    return Block + size_t{kBlockBytesPerChannel} * C * (k / C) + 4 * size_t{k % C};
  }
  const uint8_t* Words(unsigned k) const { return Header(k) + size_t{4} * C; }
  int16_t* Out(unsigned k) const { return First + size_t{kBlockFrames} * C * (k / C) + k % C; }
};

// Decodes `n` lanes side by side: the lanes share nothing, so the processor can run their
// chains of step indexes at the same time.
template <unsigned n, typename TLayout>
void DecodeLanes(const TLayout& lanes) {
  const size_t channels = lanes.Channels;
  int32_t predictor[n], row[n];
  for (unsigned k = 0; k < n; ++k) {
    const uint8_t* header = lanes.Header(k);
    predictor[k] = static_cast<int16_t>(LoadU16(header));
    row[k] = 16 * (header[2] > kMaxStepIndex ? kMaxStepIndex : header[2]);
    lanes.Out(k)[0] = static_cast<int16_t>(predictor[k]);
  }
  size_t sample = 0;
  for (unsigned group = 0; group < 8; ++group) {
    uint32_t word[n];
    for (unsigned k = 0; k < n; ++k) word[k] = LoadU32(lanes.Words(k) + 4 * channels * group);
    const unsigned codes = group < 7 ? 8 : 7;
    for (unsigned i = 0; i < codes; ++i) {
      sample += channels;
      for (unsigned k = 0; k < n; ++k) {
        int32_t entry = kNibbleTable.Entry[row[k] + (word[k] >> (4 * i) & 0xF)];
        row[k] = entry & kRowMask;
        int32_t value = predictor[k] + (entry >> kRowBits);
        // Clipping is rare in real signals: a test and a branch that is almost never
        // taken cost less than clamping every sample.
        if (__builtin_expect(static_cast<uint32_t>(value + 32768) > 0xFFFF, 0))
          value = value < 0 ? -32768 : 32767;
        predictor[k] = value;
        lanes.Out(k)[sample] = static_cast<int16_t>(predictor[k]);
      }
    }
  }
}

// Mono and stereo runs, four lanes at a time from whole blocks; returns the blocks done.
template <unsigned C>
size_t DecodeRun(const uint8_t* block, size_t blockCount, int16_t* destination) {
  constexpr unsigned kBlocks = 4 / C;
  size_t b = 0;
  for (; b + kBlocks <= blockCount; b += kBlocks)
    DecodeLanes<4>(TBlockRun<C>{block + b * kBlockBytesPerChannel * C,
                                destination + b * kBlockFrames * C});
  return b;
}

}  // namespace

void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination) {
  const size_t blockBytes = size_t{channels} * kBlockBytesPerChannel;
  const uint8_t* block = source + position;
  size_t done = channels == 1   ? DecodeRun<1>(block, blockCount, destination)
                : channels == 2 ? DecodeRun<2>(block, blockCount, destination)
                                : 0;
  block += done * blockBytes;
  destination += done * channels * kBlockFrames;
  // Every channel of every other block is a lane of its own; four at a time.
  constexpr unsigned kWidth = 4;
  TLane lanes[kWidth];
  unsigned pending = 0;
  for (size_t b = done; b < blockCount; ++b) {
    for (unsigned c = 0; c < channels; ++c) {
      lanes[pending++] = {block + 4 * size_t{c}, block + 4 * (size_t{channels} + c),
                          destination + c};
      if (pending == kWidth) {
        DecodeLanes<kWidth>(TLaneList{lanes, channels});
        pending = 0;
      }
    }
    block += blockBytes;
    destination += size_t{channels} * kBlockFrames;
  }
  for (unsigned k = 0; k < pending; ++k) DecodeLanes<1>(TLaneList{lanes + k, channels});
}
