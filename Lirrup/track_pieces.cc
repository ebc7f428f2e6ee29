// Block j of a track lies in cluster j / BlocksPerCluster (the rest after the full
// clusters), at its place in the cluster; it is decoded when it lies wholly inside the
// payload, and is silence otherwise, as in the sequential writer. Its samples go to the
// file at the header's end plus j * BlockSamples * 2 bytes.
#include "track_pieces.h"

#include <algorithm>

#include "adpcm_decoder.h"
#include "wave_header.h"

namespace {

// The bytes of samples one piece writes: enough that a piece costs far more than handing
// it out, few enough that a track of a few minutes keeps every worker busy.
constexpr uint64_t kPieceOutputBytes = 1 << 20;

// Most pieces of one track: more than any machine's workers, and few enough that a track of
// gigabytes (of silence, say) is not thousands of jobs; its pieces grow instead.
constexpr uint64_t kMostPieces = 64;

constexpr uint64_t kSilenceSamples = 1 << 15;
const int16_t kSilence[kSilenceSamples] = {};

// Where cluster `k` of the track starts in the payload, UINT64_MAX when past any payload.
uint64_t ClusterPosition(const TTrackLayout& layout, uint64_t stride, uint64_t k) {
  uint64_t first = layout.FirstClusterOffset;
  if (stride != 0 && k > (UINT64_MAX - first) / stride) return UINT64_MAX;
  return first + k * stride;
}

bool WriteAt(const TPiecedTrack& track, uint64_t offset, const int16_t* samples,
             uint64_t count) {
  return WriteBytesAt(track.Output, offset, samples, count * sizeof(int16_t));
}

bool WriteSilenceAt(const TPiecedTrack& track, uint64_t offset, uint64_t samples) {
  while (samples > 0) {
    uint64_t count = std::min(samples, kSilenceSamples);
    if (!WriteAt(track, offset, kSilence, count)) return false;
    offset += count * sizeof(int16_t);
    samples -= count;
  }
  return true;
}

// Samples of a piece decoded into the front of its buffer and not yet written, which start
// at byte `Offset` of the output.
struct TUnwritten {
  uint64_t Offset = 0;
  uint64_t Count = 0;
};

// Writes what the piece has decoded, up to the last multiple of kWriteAlignment in the file
// (all of it when `all`), and moves the rest to the front of the buffer.
bool WriteDecoded(const TPiecedTrack& track, TUnwritten& unwritten, TTrackBuffers& buffers,
                  bool all) {
  const uint64_t count = SamplesToWriteNow(unwritten.Offset, unwritten.Count, all);
  if (count == 0) return true;
  int16_t* const samples = buffers.Samples.get();
  bool written = WriteAt(track, unwritten.Offset, samples, count);
  std::copy(samples + count, samples + unwritten.Count, samples);
  unwritten = {unwritten.Offset + count * sizeof(int16_t), unwritten.Count - count};
  return written;
}

// Writes the blocks of `piece`; false at the first read or write that fails.
bool WritePiece(const TPiecedTrack& track, const TTrackPiece& piece, TTrackBuffers& buffers) {
  const TTrackSizes& sizes = track.Sizes;
  const TTrackLayout& layout = track.Header->TrackLayouts[track.Track.Track];
  const unsigned channels = track.Header->TrackFormats[track.Track.Track].Channels;
  const uint64_t stride = uint64_t{layout.ClusterSize} * track.Header->TrackCount;
  const uint64_t fullBlocks = sizes.FullClusters * sizes.BlocksPerCluster;
  const TPayload& data = track.Data;
  uint64_t block = piece.FirstBlock;
  const uint64_t end = piece.FirstBlock + piece.Blocks;
  TUnwritten unwritten{kWaveHeaderBytes + block * sizes.BlockSamples * sizeof(int16_t), 0};
  while (block < end) {
    // The run of the piece's blocks that lies in one cluster.
    uint64_t cluster = block < fullBlocks ? block / sizes.BlocksPerCluster : sizes.FullClusters;
    uint64_t inCluster = block < fullBlocks ? block % sizes.BlocksPerCluster : block - fullBlocks;
    uint64_t runEnd = block < fullBlocks
                          ? std::min(end, (cluster + 1) * sizes.BlocksPerCluster)
                          : end;
    uint64_t position = ClusterPosition(layout, stride, cluster);
    uint64_t inside = position < data.Size ? (data.Size - position) / sizes.BlockBytes : 0;
    uint64_t decoded = inside > inCluster ? std::min(runEnd - block, inside - inCluster) : 0;
    for (uint64_t done = 0; done < decoded;) {
      uint64_t room = (kTrackBufferSamples - unwritten.Count) / sizes.BlockSamples;
      uint64_t blocks = std::min(room, decoded - done);
      uint64_t at = position + (inCluster + done) * sizes.BlockBytes;
      if (!ReadBytesAt(*data.File, data.Offset + at, buffers.Blocks.get(),
                       blocks * sizes.BlockBytes))
        return false;
      DecodeBlocks(buffers.Blocks.get(), 0, blocks, channels,
                   buffers.Samples.get() + unwritten.Count);
      unwritten.Count += blocks * sizes.BlockSamples;
      if (!WriteDecoded(track, unwritten, buffers, false)) return false;
      done += blocks;
    }
    uint64_t silent = (runEnd - block - decoded) * sizes.BlockSamples;
    if (silent > 0) {
      if (!WriteDecoded(track, unwritten, buffers, true)) return false;
      if (!WriteSilenceAt(track, unwritten.Offset, silent)) return false;
      unwritten.Offset += silent * sizeof(int16_t);
    }
    block = runEnd;
  }
  return WriteDecoded(track, unwritten, buffers, true);
}

// Creates the output and writes its WAV header, once per track, whichever piece comes
// first; false when the output is not there to be written.
bool OpenOnce(TPiecedTrack& track) {
  std::lock_guard<std::mutex> lock(track.OpenMutex);
  if (!track.OpenTried) {
    track.OpenTried = true;
    const TTrackFormat& format = track.Header->TrackFormats[track.Track.Track];
    auto wave = WaveHeaderBytes(MakeWaveHeader(format.Channels, format.SampleRate,
                                               static_cast<uint32_t>(track.Sizes.PcmBytes)));
    if (!OpenPreparedOutput(track.Track.Output, track.Output, track.ProtectedFiles)) {
      track.Failed = true;
    } else {
      ReserveFileRoom(track.Output, wave.size() + track.Sizes.PcmBytes);
      if (!WriteBytesAt(track.Output, 0, wave.data(), wave.size())) track.Failed = true;
    }
  }
  return track.Output.Handle >= 0;
}

}  // namespace

std::vector<TTrackPiece> CutTrack(const TTrackSizes& sizes) {
  std::vector<TTrackPiece> pieces;
  uint64_t blocks = sizes.FullClusters * sizes.BlocksPerCluster + sizes.RestBlocks;
  uint64_t pieceBlocks =
      std::max<uint64_t>(1, kPieceOutputBytes / (sizes.BlockSamples * sizeof(int16_t)));
  if (blocks <= 2 * pieceBlocks) {
    pieces.push_back({0, blocks});
    return pieces;
  }
  pieceBlocks = std::max(pieceBlocks, (blocks + kMostPieces - 1) / kMostPieces);
  for (uint64_t first = 0; first < blocks; first += pieceBlocks)
    pieces.push_back({first, std::min(pieceBlocks, blocks - first)});
  return pieces;
}

uint64_t JobsOfStreamBytes(uint64_t bytes) {
  const uint64_t blockBytes = kBlockBytesPerChannel;
  const uint64_t blockOutput = uint64_t{kBlockFrames} * sizeof(int16_t);
  return std::max<uint64_t>(1, bytes / blockBytes / (kPieceOutputBytes / blockOutput));
}

void ConvertTrackPiece(TPiecedTrack& track, size_t p, TTrackBuffers& buffers) {
  if (!track.Failed && OpenOnce(track) && !WritePiece(track, track.Pieces[p], buffers))
    track.Failed = true;
  if (track.Unfinished.fetch_sub(1) != 1) return;
  // Every other piece is done: their writes are in the file, and the output is no longer
  // shared.
  if (track.Failed) ReleaseFileRoom(track.Output);
  CloseFile(track.Output);
  TTrackFailure failure = tfNone;
  if (track.Failed)
    failure = WriteTrack(*track.Header, track.Data, track.Track, *track.ProtectedFiles, buffers);
  ReportTrack(*track.Header, track.Track.Track, failure, track.Lines);
}
