// Decoding speed of DecodeBlocks on one core, in samples per second, for a few channel
// counts: blocks of an encoded sweep, decoded again and again into one buffer the size of
// a cluster, the way the track writer calls it.
//   decode_speed [SECONDS]   time each channel count for about SECONDS (default 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adpcm_decoder.h"
#include "adpcm_encoder.h"
#include "test_signal.h"

namespace {

using TClock = std::chrono::steady_clock;

// Best of several rounds, so that a busy moment of the machine does not count.
double SamplesPerSecond(unsigned channels, double seconds) {
  const size_t clusterBlocks = 256;
  std::string blocks =
      EncodeAdpcmBlocks(SineSweep(44100, 2.0, 50, 12000, 0.7, channels), channels);
  const size_t blockBytes = 36 * channels;
  const size_t blockCount = blocks.size() / blockBytes / clusterBlocks * clusterBlocks;
  const auto* source = reinterpret_cast<const uint8_t*>(blocks.data());
  std::vector<int16_t> buffer(clusterBlocks * 64 * channels);
  double best = 0;
  int64_t checksum = 0;
  for (int round = 0; round < 5; ++round) {
    uint64_t samples = 0;
    auto start = TClock::now();
    double elapsed = 0;
    while (elapsed < seconds / 5) {
      for (size_t b = 0; b < blockCount; b += clusterBlocks) {
        DecodeBlocks(source, b * blockBytes, clusterBlocks, channels, buffer.data());
        checksum += buffer[b % buffer.size()];
      }
      samples += uint64_t{blockCount} * 64 * channels;
      elapsed = std::chrono::duration<double>(TClock::now() - start).count();
    }
    if (samples / elapsed > best) best = samples / elapsed;
  }
  // Printed so that the decoding cannot be left out as unused.
  fprintf(stderr, "checksum %lld\n", static_cast<long long>(checksum));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 1.0;
  if (seconds <= 0) {
    fprintf(stderr, "usage: decode_speed [SECONDS]\n");
    return 2;
  }
  for (unsigned channels : {1u, 2u, 6u})
    printf("DecodeBlocks, %u channel(s): %.1f million samples per second\n", channels,
           SamplesPerSecond(channels, seconds) / 1e6);
  return 0;
}
