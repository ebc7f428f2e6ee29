// Lirrup: converts every track of every audio stream matching a file mask into a 16-bit
// PCM WAV file in the current directory.
#include "console.h"
#include "convert_stream.h"
#include "mask_walk.h"
#include "ordered_pool.h"
#include "platform.h"
#include "thread_count.h"

// The stream data held by jobs that workers have yet to finish, unless one stream alone is
// larger; with it, the stream files those jobs keep open.
static const uint64_t kStreamByteWindow = uint64_t{64} << 20;

int main(int argc, char** argv) {
  PrepareProcess();
  if (argc < 2) {
    WriteLine("Incorrect number of parameters.");
    return 0;
  }
  // Further arguments are ignored. No track may overwrite a stream of the run, the one
  // being read or one still to come.
  TMaskMatches streams = FindMaskMatches(argv[1]);
  TProtectedFiles protectedFiles;
  ProtectMatches(streams, protectedFiles);
  unsigned threads = ThreadCountFromEnvironment("LIRRUP_THREADS");
  TOrderedPool pool;
  TOrderedPool* workers = nullptr;
  if (threads > 1 && StartPool(pool, threads, kStreamByteWindow, PrintLine) > 0) {
    // Every line of the walk waits behind the tracks of the streams before it.
    RouteLines([&pool](const std::string& line) { SubmitLine(pool, line); });
    workers = &pool;
  }
  WalkFileMask(streams, omRead, pnFullPath,
               [&protectedFiles, workers](TFile& file, const std::string& path) {
                 ConvertStream(file, path, protectedFiles, workers);
               });
  if (workers) {
    DrainPool(pool);
    RouteLines(nullptr);
  }
  return 0;
}
