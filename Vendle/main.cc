// Vendle: extracts the entries of PAK archives, under the names of a name file or under
// names made from the archive name and the entry's hash.
#include <new>
#include <string>
#include <vector>

#include "extract/archive_extraction.h"
#include "console.h"
#include "generator/generated_names_file.h"
#include "mask_walk.h"
#include "mod_info.h"
#include "names/name_table.h"
#include "params.h"
#include "platform/platform.h"
#include "run_state.h"
#include "run_status.h"
#include "thread_count.h"

namespace {

// Made before the run, so that printing it needs no memory.
const std::string kOutOfMemory = "Out of memory.";

TExitStatus RunExtraction(TRunState& run) {
  // The name files go into one table in the order given, a later line over an earlier one.
  for (const std::string& nameFile : run.Params.NameFiles)
    if (!AddNameFile(*run.Files, nameFile, run.Names)) return esNotStarted;
  run.NamesLoaded = run.Params.UseNames;
  // Every file the run reads is known before the first output is created: the name files,
  // every archive of every mask (the walks handle just these), and the generated-names
  // file once it is there.
  TFileIdentity identity;
  for (const std::string& nameFile : run.Params.NameFiles)
    if (GetPathIdentity(*run.Files, nameFile, identity)) AddProtectedFile(run.Protected, identity);
  std::vector<TMaskMatches> archives;
  for (const std::string& mask : run.Params.PakMasks) {
    archives.push_back(FindMaskMatches(*run.Files, mask));
    ProtectMatches(archives.back(), run.Protected);
  }
  if (run.Params.GenNames) {
    if (!OpenOutputFile(*run.Files, run.Params.GenNameFile, run.GenNameFile, &run.Protected)) {
      WriteLine(run.Console, "error writing to " + run.Params.GenNameFile);
      return esNotStarted;
    }
    if (GetFileIdentity(run.GenNameFile, identity)) AddProtectedFile(run.Protected, identity);
  }
  size_t archiveCount = 0;
  for (const TMaskMatches& matches : archives) archiveCount += matches.Files.size();
  run.Generator.ArchivesLeft = archiveCount;
  // Each mask is walked as a run of its own would walk it, one after the other.
  for (const TMaskMatches& matches : archives)
    WalkFileMask(run.Console, matches, omReadDenyWrite, pnFoundName,
                 [&run](TFile& archive, const std::string& archiveName) {
                   ProcessArchive(run, archive, archiveName);
                 });
  // Names that strings of later archives give entries of earlier ones come last.
  if (run.Params.GenNames)
    AppendGeneratedNames(run.GenNameFile, NameEarlierArchives(run.Generator));
  return WalkStatus();
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  TRunState run;
  run.Files = NewFileSystem();
  // The main thread holds the archive, the generated-names file and a directory it lists;
  // each worker one output.
  run.Threads = ThreadsWithinLimits(ThreadCountFromEnvironment("VENDLE_THREADS"), 3, 1);
  std::vector<std::string> args = ProgramArguments(argc, argv);
  int flags = ParseParams(args, run.Params);
  if (flags & pfHelp) {
    WriteLine(run.Console, kUsageLine);
    WriteLine(run.Console, kHelpLine);
    return esSucceeded;
  }
  if (flags & pfInfo) WriteLine(run.Console, GetOwnVersionText());
  if (flags & pfUsage) WriteLine(run.Console, kUsageLine);
  // An entry that memory cannot hold is that entry's failure; memory that runs out on
  // the main thread anywhere else ends the run with one line, after every line before it.
  if (flags & pfRun) {
    try {
      return RunExtraction(run);
    } catch (const std::bad_alloc&) {
      NoteFailure();
      PrintLine(kOutOfMemory);
      return esFailed;
    }
  }
  // Without a run, only the banner asked for alone is success; any other command line
  // (a "/generatenames=" without a mask, too) did not do what it meant.
  return IsInfoAlone(args) ? esSucceeded : esNotStarted;
}
