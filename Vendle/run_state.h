// What one run of Vendle shares between its sequence and the archive handler, which the
// mask walk calls without a context of its own.
#pragma once

#include "name_table.h"
#include "output_file.h"
#include "params.h"
#include "platform.h"

struct TRunState {
  TParamRec Params;
  bool NamesLoaded = false;  // Names holds the name file's table
  TNameTable Names;
  TFile GenNameFile;         // open when Params.GenNames is set
  TMadeDirectories MadeDirectories;
};

// The state of the running program.
TRunState& CurrentRun();
