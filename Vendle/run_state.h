// What one run of Vendle shares between its sequence and the archive handler: its view of
// the file system and its console, the parsed options, the name table, the generated-names file and the
// generator that fills it, and the files no output may overwrite.
#pragma once

#include "console.h"
#include "generator/name_generator.h"
#include "names/name_table.h"
#include "params.h"
#include "platform/platform.h"

struct TRunState {
  // The run's view of the file system, made by the tool's main (or a test) before the run.
  TFileSystemPtr Files;
  TConsole Console;  // Vendle prints every line on the main thread: it sets no route
  TParamRec Params;
  bool NamesLoaded = false;  // Names holds the name file's table
  TNameTable Names;
  TFile GenNameFile;         // open when Params.GenNames is set
  TProtectedFiles Protected;  // the name file, the archives and the generated-names file
  TNameGenerator Generator;  // used when Params.GenNames is set
  unsigned Threads = 1;  // worker threads for an archive's entries; 1 handles them in order
};
