// The sizes of a track's output, worked out from its header fields before anything is
// written.
#include <gtest/gtest.h>

#include "track_sizes.h"

namespace {

// One track's header fields and the sizes expected from them. Sample counts cover all channels
// together: a stereo block of 72 bytes gives 128, so 7 blocks make 896.
struct TSizesRow {
  const char* Case;
  uint8_t Channels;
  uint32_t ClusterDataSize;
  uint32_t DataSize;
  // When false, only the refusal is checked and the size columns after it are not compared.
  bool Supported;
  uint64_t BlocksPerCluster;
  uint64_t SamplesPerCluster;
  uint64_t FullClusters;
  uint64_t RestBlocks;
  uint64_t RestSamples;
  uint64_t PcmBytes;
};

// A block takes 36 bytes per channel. Bytes of a cluster that do not fill a block give no samples:
// 100 mono bytes hold 2 blocks, and 28 are left over.
const TSizesRow kRows[] = {
    // (2 * 1280 + 640) * 2 bytes behind a 44-byte header: a 6444-byte file.
    {"mono, 2 full clusters and 10 blocks", 1, 36 * 20, 36 * 50, true, 20, 1280, 2, 10, 640,
     6400},
    {"under one block", 1, 36 * 20, 35, true, 20, 1280, 0, 0, 0, 0},
    {"exact multiple of the cluster", 1, 36 * 20, 36 * 40, true, 20, 1280, 2, 0, 0, 5120},
    // (3 * 896 + 256) * 2 bytes.
    {"stereo with a partial block at the end", 2, 72 * 7, 72 * 23 + 10, true, 7, 896, 3, 2, 256,
     5888},
    {"cluster not a whole number of blocks", 1, 100, 250, true, 2, 128, 2, 1, 64, 640},
    {"cluster smaller than a block", 1, 35, 0xFFFFFFFF, true, 0, 0, 122713351, 0, 0, 0},
    {"no channels", 0, 720, 7200, false, 0, 0, 0, 0, 0, 0},
    {"no cluster data", 1, 0, 7200, false, 0, 0, 0, 0, 0, 0},
    // 36 + PcmBytes must fit 32 bits: 33554431 mono blocks do, one more does not.
    {"largest WAV", 1, 36, 36 * 33554431u, true, 1, 64, 33554431, 0, 0, 4294967168u},
    {"one block beyond the largest WAV", 1, 36, 36 * 33554432u, false, 0, 0, 0, 0, 0, 0},
    // SamplesPerCluster alone exceeds 32 bits here.
    {"huge cluster", 1, 0xFFFFFFF0, 0xFFFFFFF0, false, 0, 0, 0, 0, 0, 0},
};

TEST(TrackSizes, ComputesTableOfTracks) {
  for (const TSizesRow& row : kRows) {
    TTrackLayout layout;
    layout.ClusterDataSize = row.ClusterDataSize;
    TTrackFormat format;
    format.Channels = row.Channels;
    format.DataSize = row.DataSize;
    TTrackSizes sizes;
    // A wrong verdict ends the whole test here, while a wrong size below is reported and the later
    // rows still run.
    ASSERT_EQ(ComputeTrackSizes(layout, format, sizes), row.Supported) << row.Case;
    if (!row.Supported) continue;
    EXPECT_EQ(sizes.BlocksPerCluster, row.BlocksPerCluster) << row.Case;
    EXPECT_EQ(sizes.FullClusters, row.FullClusters) << row.Case;
    // Data of 250 bytes in clusters of 100 gives 2 full clusters; the 50 bytes left hold 1 block.
    EXPECT_EQ(sizes.RestBlocks, row.RestBlocks) << row.Case;
    EXPECT_EQ(sizes.SamplesPerCluster, row.SamplesPerCluster) << row.Case;
    EXPECT_EQ(sizes.RestSamples, row.RestSamples) << row.Case;
    // Two bytes per sample: (2 * 128 + 64) * 2 = 640 for that row.
    EXPECT_EQ(sizes.PcmBytes, row.PcmBytes) << row.Case;
  }
}

}  // namespace
