// A track's DataSize bytes are spread over full clusters of ClusterDataSize bytes and one
// last cluster with the rest; only whole blocks in each cluster are decoded.
#include "track_sizes.h"

#include "adpcm_decoder.h"
#include "wave_header.h"

bool ComputeTrackSizes(const TTrackLayout& layout, const TTrackFormat& format,
                       TTrackSizes& sizes) {
  if (format.Channels == 0 || layout.ClusterDataSize == 0) return false;
  sizes.BlockBytes = uint64_t{format.Channels} * kBlockBytesPerChannel;
  sizes.BlockSamples = uint64_t{format.Channels} * kBlockFrames;
  sizes.BlocksPerCluster = layout.ClusterDataSize / sizes.BlockBytes;
  sizes.SamplesPerCluster = sizes.BlocksPerCluster * sizes.BlockSamples;
  sizes.FullClusters = format.DataSize / layout.ClusterDataSize;
  sizes.RestBlocks = format.DataSize % layout.ClusterDataSize / sizes.BlockBytes;
  sizes.RestSamples = sizes.RestBlocks * sizes.BlockSamples;
  // At most about 2^32 * 64 / 36 samples: no overflow in 64 bits.
  sizes.PcmBytes = (sizes.FullClusters * sizes.SamplesPerCluster + sizes.RestSamples) * 2;
  return kWaveHeaderBytes - 8 + sizes.PcmBytes <= UINT32_MAX;
}
