// The generated-names file: a name file of the names the generator found, written after
// each archive so that it can be given to "/names=" in the next run.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// Appends `names` (Windows-1252, as the archives hash them) to `file`, one line each
// ending in LF, in the order given, in the system's text encoding.
void AppendGeneratedNames(TFile& file, const std::vector<std::string>& names);
