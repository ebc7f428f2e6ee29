// The per-file handler of the converter: checks the chunk sequence of an audio stream
// file, parses its header and hands its tracks to the track writer.
#pragma once

#include <string>

#include "ordered_pool.h"
#include "platform.h"

// Converts the stream open in `file`; `path` is not used. No track may overwrite one of
// `protectedFiles`. With a pool the tracks are written by its workers, and the stream's
// lines go through WriteLine, which the caller routes into the pool.
void ConvertStream(TFile& file, const std::string& path, const TProtectedFiles& protectedFiles,
                   TOrderedPool* pool = nullptr);
