// Any bytes as a PAK archive: header, directory and entries, stored and compressed,
// written under the names of a fixed name file full of hostile names (archive_names.h)
// or under generated names. Nothing may land outside the scratch directory, and the
// archive and the other files of the run (name file, a later archive, the generated-names
// file) must come through unchanged.
//
// The 4 bytes at offset 4 are not read by the tool; the target takes two bits of them as
// the run's options: bit 0 "/skipunknown", bit 1 no name file, bit 2 "/generatenames="
// (the generator scans every entry read), bit 3 "/list".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "extract/archive_extraction.h"
#include "archive_names.h"
#include "platform/platform.h"
#include "run_state.h"
#include "scratch.h"

namespace {

std::string NameFileText() {
  std::string text;
  for (const std::string& name : ArchiveTargetNames()) text += name + "\n";
  return text;
}

// The files of the run besides the archive, as it would have them: the name file, a
// later archive of the mask and the generated-names file. Their content after the run
// must be this.
const std::pair<const char*, std::string> kRunFiles[] = {
    {"names.txt", NameFileText()},
    {"LATER.PAK", std::string(8, '\0')},
    {"gen.txt", ""},
};

void WriteRunFile(const std::string& name, const std::string& content, TRunState& run) {
  TFileIdentity identity;
  if (!WriteScratchFile(*run.Files, name, reinterpret_cast<const uint8_t*>(content.data()),
                        content.size()) ||
      !GetPathIdentity(*run.Files, name, identity))
    abort();
  AddProtectedFile(run.Protected, identity);
}

TNameTable LoadTargetNames(TFileSystem& fileSystem) {
  TNameTable table;
  if (!LoadNameFile(fileSystem, "names.txt", table)) abort();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRunState run;
  run.Files = EnterScratch();
  for (const auto& [name, content] : kRunFiles) WriteRunFile(name, content, run);
  static const TNameTable names = LoadTargetNames(*run.Files);
  const uint8_t options = size > 4 ? data[4] : 0;
  run.Params.SkipUnknown = options & 1;
  run.NamesLoaded = !(options & 2);
  if (run.NamesLoaded) run.Names = names;
  run.Params.GenNames = options & 4;
  run.Params.ListOnly = options & 8;
  if (run.Params.GenNames && !OpenOutputFile(*run.Files, "found.txt", run.GenNameFile)) abort();

  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteRunFile(kArchiveName, input, run);
  {
    TFile archive;
    if (!OpenInputFile(*run.Files, kArchiveName, omReadDenyWrite, archive)) abort();
    ProcessArchive(run, archive, kArchiveName);
  }
  if (ReadWholeFile(*run.Files, kArchiveName) != input) {
    fprintf(stderr, "the archive was changed\n");
    abort();
  }
  for (const auto& [name, content] : kRunFiles) {
    if (ReadWholeFile(*run.Files, name) != content) {
      fprintf(stderr, "%s was changed\n", name);
      abort();
    }
  }
  LeaveScratch();
  return 0;
}
