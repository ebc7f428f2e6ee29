// Vendle: extracts the entries of PAK archives, under the names of a name file or under
// names made from the archive name and the entry's hash.
#include <string>
#include <vector>

#include "archive.h"
#include "console.h"
#include "mask_walk.h"
#include "mod_info.h"
#include "name_table.h"
#include "params.h"
#include "platform.h"
#include "run_state.h"

static void RunExtraction(TRunState& run) {
  if (run.Params.UseNames) {
    if (!LoadNameFile(run.Params.NameFile, run.Names)) return;
    run.NamesLoaded = true;
  }
  if (run.Params.GenNames && !OpenOutputFile(run.Params.GenNameFile, run.GenNameFile)) {
    WriteLine("error writing to " + run.Params.GenNameFile);
    return;
  }
  WalkFileMask(run.Params.PakMask, omReadDenyWrite, pnFoundName,
               [&run](TFile& archive, const std::string& archiveName) {
                 ProcessArchive(run, archive, archiveName);
               });
}

int main(int argc, char** argv) {
  PrepareProcess();
  TRunState run;
  std::vector<std::string> args(argv + 1, argv + argc);
  int flags = ParseParams(args, run.Params);
  if (flags & pfInfo) WriteLine(GetOwnVersionText());
  if (flags & pfUsage) WriteLine(kUsageLine);
  if (flags & pfRun) RunExtraction(run);
  return 0;
}
