// A long track written by several workers at once: its blocks cut into pieces, each decoded
// on its own (every IMA ADPCM block starts from its own header) and written at the offset
// of its first sample, which the sizes fix. One output, opened by the first piece to start;
// one report, made by the last piece to finish.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio_header.h"
#include "platform/platform.h"
#include "track_sizes.h"
#include "track_writer.h"

// Blocks of a track, counted in the order they are written: the blocks of each full
// cluster, cluster after cluster, then the rest.
struct TTrackPiece {
  uint64_t FirstBlock = 0;
  uint64_t Blocks = 0;
};

// The pieces a track of `sizes` is written in, of a fixed size (larger for a track of more
// than 64 of them, which is cut into 64), the last taking what is left; a track that two
// pieces hold is one piece.
std::vector<TTrackPiece> CutTrack(const TTrackSizes& sizes);

// How many jobs a stream file of `bytes` bytes gives at most: one per piece of the samples
// it can hold (a 36-byte block per channel holds 64 samples of 2 bytes), and at least one.
uint64_t JobsOfStreamBytes(uint64_t bytes);

// What the pieces of one track share. Made on the planning thread; the pieces' jobs hold
// it, and the stream it reads from, until the last of them is done.
struct TPiecedTrack {
  const TDravelAudioHeader* Header = nullptr;
  TPayload Data;
  TPlannedTrack Track;  // planned with nothing known against it
  const TProtectedFiles* ProtectedFiles = nullptr;
  TTrackSizes Sizes;
  std::vector<TTrackPiece> Pieces;

  std::mutex OpenMutex;
  bool OpenTried = false;  // under OpenMutex; Output is only written before it is set
  TFile Output;
  std::atomic<bool> Failed{false};  // a piece could not open, read or write
  std::atomic<size_t> Unfinished{0};
  std::vector<std::string> Lines;  // the track's, once every piece is done
};

// Writes piece `p` of `track` through `buffers`. The first piece to start creates the
// output and writes its WAV header; the others wait for that alone. The last piece to
// finish closes the output and leaves the track's lines in `track.Lines`, those
// ConvertTrack would give. When any piece failed, it first writes the whole track again
// the sequential way (WriteTrack), whose file and outcome are then the track's: exactly
// what one thread leaves. Nothing is thrown.
void ConvertTrackPiece(TPiecedTrack& track, size_t p, TTrackBuffers& buffers);
