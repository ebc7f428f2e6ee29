// How a long track is cut into pieces written side by side, and how many jobs a stream's
// size can give.
#include <gtest/gtest.h>

#include "track_pieces.h"
#include "track_sizes.h"

namespace {

TTrackSizes Sizes(unsigned channels, uint64_t blocksPerCluster, uint64_t fullClusters,
                  uint64_t restBlocks) {
  TTrackSizes sizes;
  sizes.BlockBytes = 36 * channels;
  sizes.BlockSamples = 64 * channels;
  sizes.BlocksPerCluster = blocksPerCluster;
  sizes.SamplesPerCluster = blocksPerCluster * sizes.BlockSamples;
  sizes.FullClusters = fullClusters;
  sizes.RestBlocks = restBlocks;
  sizes.RestSamples = restBlocks * sizes.BlockSamples;
  sizes.PcmBytes = (fullClusters * sizes.SamplesPerCluster + sizes.RestSamples) * 2;
  return sizes;
}

}  // namespace

// A piece holds 1 MiB of samples: 8192 mono blocks, 4096 stereo ones, 1638 of five
// channels; a track of more pieces than 64 is cut into 64. The pieces follow each other without a gap and end with the track's blocks.
TEST(LirrupTrackPieces, CutsALongTrackIntoPiecesOfAMebibyteOfSamples) {
  const struct {
    const char* Case;
    TTrackSizes Sizes;
    uint64_t Pieces, PieceBlocks;
  } cases[] = {
      {"no blocks", Sizes(1, 20, 0, 0), 1, 0},
      {"mono, two pieces' worth", Sizes(1, 20, 819, 4), 1, 16384},
      {"mono, one block more", Sizes(1, 20, 819, 5), 3, 8192},
      {"stereo, rest blocks after the clusters", Sizes(2, 7, 3000, 5), 6, 4096},
      {"five channels, a piece ending inside a cluster", Sizes(5, 20, 500, 3), 7, 1638},
      {"64 pieces' worth", Sizes(1, 8192, 64, 0), 64, 8192},
      {"gigabytes: 64 larger pieces", Sizes(1, 20, 1388888, 17), 64, 434028},
  };
  for (const auto& c : cases) {
    std::vector<TTrackPiece> pieces = CutTrack(c.Sizes);
    uint64_t blocks = c.Sizes.FullClusters * c.Sizes.BlocksPerCluster + c.Sizes.RestBlocks;
    ASSERT_EQ(pieces.size(), c.Pieces) << c.Case;
    EXPECT_EQ(pieces[0].Blocks, std::min(blocks, c.PieceBlocks)) << c.Case;
    uint64_t next = 0;
    for (const TTrackPiece& piece : pieces) {
      EXPECT_EQ(piece.FirstBlock, next) << c.Case;
      EXPECT_LE(piece.Blocks, c.PieceBlocks) << c.Case;
      next += piece.Blocks;
    }
    EXPECT_EQ(next, blocks) << c.Case;
  }
}

TEST(LirrupTrackPieces, CountsTheJobsAStreamsBytesCanGive) {
  const uint64_t piece = 36 * 8192;  // ADPCM bytes of 1 MiB of samples
  const struct {
    uint64_t Bytes, Jobs;
  } cases[] = {{0, 1}, {piece - 1, 1}, {piece, 1}, {2 * piece - 1, 1}, {2 * piece, 2},
               {21020168, 71}};
  for (const auto& c : cases) EXPECT_EQ(JobsOfStreamBytes(c.Bytes), c.Jobs) << c.Bytes;
}
