// The per-file handler of the converter: checks the chunk sequence of an audio stream
// file, parses its header and hands its tracks to the track writer.
#pragma once

#include <string>

#include "platform.h"

// A TFileHandler for the mask walk; `path` is not used.
void ConvertStream(TFile& file, const std::string& path);
