// Any bytes as a PAK archive: header, directory and entries, stored and compressed,
// written under the names of a fixed name file full of hostile names (archive_names.h)
// or under generated names. Nothing may land outside the scratch directory and the
// archive itself must come through unchanged.
//
// The 4 bytes at offset 4 are not read by the tool; the target takes two bits of them as
// the run's options: bit 0 "/skipunknown", bit 1 no name file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive.h"
#include "archive_names.h"
#include "platform.h"
#include "run_state.h"
#include "scratch.h"

static TNameTable LoadTargetNames() {
  std::string text;
  for (const std::string& name : ArchiveTargetNames()) text += name + "\n";
  TNameTable table;
  if (!WriteScratchFile("names.txt", reinterpret_cast<const uint8_t*>(text.data()),
                        text.size()) ||
      !LoadNameFile("names.txt", table))
    abort();
  return table;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratch();
  static const TNameTable names = LoadTargetNames();
  TRunState run;
  const uint8_t options = size > 4 ? data[4] : 0;
  run.Params.SkipUnknown = options & 1;
  run.NamesLoaded = !(options & 2);
  if (run.NamesLoaded) run.Names = names;

  if (!WriteScratchFile(kArchiveName, data, size)) abort();
  {
    TFile archive;
    if (!OpenInputFile(kArchiveName, omReadDenyWrite, archive)) abort();
    ProcessArchive(run, archive, kArchiveName);
  }
  if (ReadWholeFile(kArchiveName) != std::string(reinterpret_cast<const char*>(data), size)) {
    fprintf(stderr, "the archive was changed\n");
    abort();
  }
  LeaveScratch();
  return 0;
}
