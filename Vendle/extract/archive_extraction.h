// The extraction of one PAK archive: every entry of its directory written under its
// looked-up or generated name, or listed, in directory order, on the run's worker threads
// or one after the other.
#pragma once

#include <string>

#include "platform/platform.h"
#include "run_state.h"

// Handles one archive of `run`, open at byte 0, whose found name is `archiveName`.
void ProcessArchive(TRunState& run, TFile& archive, const std::string& archiveName);
