// The sizes of one track's decoded output, worked out from its header fields before any
// sample is written, so that the WAV header announces exactly the samples that follow.
#pragma once

#include <cstdint>

#include "audio_header.h"

// All in 64 bits: products such as FullClusters * SamplesPerCluster exceed 32 bits for
// sizes a header can claim.
struct TTrackSizes {
  uint64_t BlockBytes = 0;         // Channels * 36
  uint64_t BlockSamples = 0;       // Channels * 64, over all channels
  uint64_t BlocksPerCluster = 0;   // whole blocks in a full cluster
  uint64_t SamplesPerCluster = 0;
  uint64_t FullClusters = 0;
  uint64_t RestBlocks = 0;         // whole blocks in the last, partial cluster
  uint64_t RestSamples = 0;
  uint64_t PcmBytes = 0;           // 16-bit samples over all clusters
};

// False when the track cannot be converted: no channels, no data in a cluster, or more
// sample bytes than the 32-bit size fields of a WAV header can announce.
bool ComputeTrackSizes(const TTrackLayout& layout, const TTrackFormat& format,
                       TTrackSizes& sizes);
