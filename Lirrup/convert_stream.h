// The per-file handler of the converter: checks the chunk sequence of an audio stream
// file, parses its header and hands its tracks to the track writer.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "ordered_pool.h"
#include "platform/platform.h"
#include "track_writer.h"
#include "write_plan.h"

// How streams are converted: on the calling thread, or by the workers of a pool, whose
// byte window then counts the stream files its jobs hold open, one per stream.
struct TStreamConverter {
  TFileSystem* Files = nullptr;  // the run's view of the file system, set by its owner
  TOrderedPool* Pool = nullptr;
  std::vector<TTrackBuffers> Buffers;  // one per worker; without a pool, the caller's
  TWritePlan Plan;                     // the waves of the run's outputs, with a pool
};

// Gives `converter` the buffers of up to `threads` threads, before any of them starts, so
// that a worker holds its memory from the start and allocates no more than a few lines
// later; returns for how many threads memory was found (0 when not even for one).
unsigned ReserveConverterBuffers(TStreamConverter& converter, unsigned threads);

// Converts the stream open in `file`; `path` is not used. No track may overwrite one of
// `protectedFiles`. With a pool every track is a job that reads its clusters from the
// stream's file (`file` is then moved into the jobs); the stream's own lines go to
// `console`, which the caller routes into the pool, in front of the jobs' lines.
void ConvertStream(const TConsole& console, TFile& file, const std::string& path,
                   const TProtectedFiles& protectedFiles, TStreamConverter& converter);
