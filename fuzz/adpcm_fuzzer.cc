// Any bytes as ADPCM blocks of 1 to 8 channels, at any position in the source. The
// decoder must stay inside the blocks it is given and the samples it is asked for, and
// must give, sample for sample, what the plain reading of the block layout gives: per
// channel the header sample, then DecodeNibble over the codes of groups 1 to 8, lowest
// bits first, without the eighth code of group 8.
//
// Input: one byte for the channel count, one for the position, then the source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adpcm_decoder.h"
#include "little_endian.h"

static std::vector<int16_t> ExpectedSamples(const uint8_t* block, unsigned channels) {
  std::vector<int16_t> samples(size_t{channels} * kBlockFrames);
  for (unsigned c = 0; c < channels; ++c) {
    const uint8_t* header = block + 4 * c;
    int16_t predictor = static_cast<int16_t>(LoadU16(header));
    int stepIndex = header[2] > kMaxStepIndex ? kMaxStepIndex : header[2];
    size_t frame = 0;
    samples[frame++ * channels + c] = predictor;
    for (unsigned group = 1; group <= 8; ++group) {
      const uint8_t* word = block + 4 * (size_t{channels} * group + c);
      for (unsigned code = 0; code < (group < 8 ? 8u : 7u); ++code) {
        unsigned nibble = word[code / 2] >> (code % 2 * 4) & 0xF;
        DecodeNibble(predictor, stepIndex, nibble);
        samples[frame++ * channels + c] = predictor;
      }
    }
  }
  return samples;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned channels = 1 + data[0] % 8;
  const size_t blockBytes = size_t{channels} * kBlockBytesPerChannel;
  const uint8_t* source = data + 2;
  const size_t sourceSize = size - 2;
  const size_t position = sourceSize == 0 ? 0 : data[1] % (sourceSize < 64 ? sourceSize : 64);
  const size_t blockCount = (sourceSize - position) / blockBytes;

  // Exactly the samples asked for, so that one written past them is reported.
  const size_t sampleCount = blockCount * kBlockFrames * channels;
  std::unique_ptr<int16_t[]> decoded(new int16_t[sampleCount > 0 ? sampleCount : 1]);
  DecodeBlocks(source, position, blockCount, channels, decoded.get());

  for (size_t b = 0; b < blockCount; ++b) {
    std::vector<int16_t> expected = ExpectedSamples(source + position + b * blockBytes, channels);
    for (size_t i = 0; i < expected.size(); ++i) {
      if (decoded[b * expected.size() + i] != expected[i]) {
        fprintf(stderr, "block %zu of %u channel(s), sample %zu: %d, expected %d\n", b,
                channels, i, decoded[b * expected.size() + i], expected[i]);
        abort();
      }
    }
  }
  return 0;
}
