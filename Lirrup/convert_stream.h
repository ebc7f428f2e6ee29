// The per-file handler of the converter: checks the chunk sequence of an audio stream
// file, parses its header and hands its tracks to the track writer.
#pragma once

#include <string>

#include "platform.h"

// Converts the stream open in `file`; `path` is not used. No track may overwrite one of
// `protectedFiles`.
void ConvertStream(TFile& file, const std::string& path, const TProtectedFiles& protectedFiles);
