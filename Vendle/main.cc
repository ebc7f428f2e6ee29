// Vendle: extracts the entries of PAK archives, under the names of a name file or under
// names made from the archive name and the entry's hash.
#include <string>
#include <vector>

#include "archive.h"
#include "console.h"
#include "generated_names_file.h"
#include "mask_walk.h"
#include "mod_info.h"
#include "name_table.h"
#include "params.h"
#include "platform.h"
#include "run_state.h"
#include "thread_count.h"

static void RunExtraction(TRunState& run) {
  if (run.Params.UseNames) {
    if (!LoadNameFile(run.Params.NameFile, run.Names)) return;
    run.NamesLoaded = true;
  }
  // Every file the run reads is known before the first output is created: the name file,
  // every archive of the mask (the walk handles just these), and the generated-names file
  // once it is there.
  TFileIdentity identity;
  if (run.Params.UseNames && GetPathIdentity(run.Params.NameFile, identity))
    AddProtectedFile(run.Protected, identity);
  TMaskMatches archives = FindMaskMatches(run.Params.PakMask);
  ProtectMatches(archives, run.Protected);
  if (run.Params.GenNames) {
    if (!OpenOutputFile(run.Params.GenNameFile, run.GenNameFile, &run.Protected)) {
      WriteLine("error writing to " + run.Params.GenNameFile);
      return;
    }
    if (GetFileIdentity(run.GenNameFile, identity)) AddProtectedFile(run.Protected, identity);
  }
  run.Generator.ArchivesLeft = archives.Files.size();
  WalkFileMask(archives, omReadDenyWrite, pnFoundName,
               [&run](TFile& archive, const std::string& archiveName) {
                 ProcessArchive(run, archive, archiveName);
               });
  // Names that strings of later archives give entries of earlier ones come last.
  if (run.Params.GenNames)
    AppendGeneratedNames(run.GenNameFile, NameEarlierArchives(run.Generator));
}

int main(int argc, char** argv) {
  PrepareProcess();
  TRunState run;
  // The main thread holds the archive, the generated-names file and a directory it lists;
  // each worker one output.
  run.Threads = ThreadsWithinLimits(ThreadCountFromEnvironment("VENDLE_THREADS"), 3, 1);
  std::vector<std::string> args = ProgramArguments(argc, argv);
  int flags = ParseParams(args, run.Params);
  if (flags & pfInfo) WriteLine(GetOwnVersionText());
  if (flags & pfUsage) WriteLine(kUsageLine);
  if (flags & pfRun) RunExtraction(run);
  return 0;
}
