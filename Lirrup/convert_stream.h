// The per-file handler of the converter: checks the chunk sequence of an audio stream
// file, parses its header and hands its tracks to the track writer.
#pragma once

#include <string>

#include "ordered_pool.h"
#include "platform.h"

// Converts the stream open in `file`; `path` is not used. No track may overwrite one of
// `protectedFiles`. With a pool a small stream is read and converted by one of its workers
// (`file` is then moved into the job); a larger one is read here and its tracks are written
// by the workers. The stream's lines go through WriteLine, which the caller routes into the
// pool, or come back from the job in the same order.
void ConvertStream(TFile& file, const std::string& path, const TProtectedFiles& protectedFiles,
                   TOrderedPool* pool = nullptr);
