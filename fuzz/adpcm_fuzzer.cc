// Any bytes as ADPCM blocks of 1 to 8 channels, at any position in the source. The
// decoder must stay inside the blocks it is given and the samples it is asked for, and
// must give, sample for sample, what the plain reference decoder of the fixtures gives.
//
// Input: one byte for the channel count, one for the position, then the source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adpcm_decoder.h"
#include "adpcm_reference.h"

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

  const std::vector<int16_t> expected = ReferenceDecode(source + position, blockCount, channels);
  const size_t blockSamples = size_t{kBlockFrames} * channels;
  for (size_t i = 0; i < sampleCount; ++i) {
    if (decoded[i] != expected[i]) {
      fprintf(stderr, "block %zu of %u channel(s), sample %zu: %d, expected %d\n",
              i / blockSamples, channels, i % blockSamples, decoded[i], expected[i]);
      abort();
    }
  }
  return 0;
}
