// Lirrup: converts every track of every audio stream matching the file masks into a 16-bit
// PCM WAV file in the current directory.
#include <algorithm>
#include <new>

#include "console.h"
#include "convert_stream.h"
#include "mask_walk.h"
#include "ordered_pool.h"
#include "platform/platform.h"
#include "run_status.h"
#include "thread_count.h"
#include "track_pieces.h"

namespace {

// The threads the open-file limit leaves room for. A worker holds at most the file of the
// stream its track comes from and the track's output, and a long track's output stays open
// between its pieces: while a group of as many long tracks as workers is handed out, its
// outputs and those of earlier tracks a worker is still on, at most two per worker. The
// main thread holds the stream it reads, and the resolver lists at most two directories at
// a time. With no room for two workers the run is sequential: one stream, one output and
// the listings.
unsigned ThreadsWithinFileRoom(unsigned threads) {
  const uint64_t mainFiles = 3, workerFiles = 3;
  uint64_t room = OpenFileRoom();
  uint64_t fit = room > mainFiles ? (room - mainFiles) / workerFiles : 0;
  return static_cast<unsigned>(std::clamp<uint64_t>(fit, 1, threads));
}

// The workers the streams can keep busy: no more than their tracks' pieces, as the stream
// files' sizes bound them, so that a run of a few short tracks starts no idle threads; and
// no more than eight. Beyond that, a worker adds less than it costs: every job handed to a
// sleeping worker wakes it, which the main thread pays for, and the system lets one
// thread at a time write a file or add a name to a folder.
uint64_t UsefulWorkers(const std::vector<TMaskMatches>& streams) {
  const uint64_t mostUseful = 8;
  uint64_t jobs = 0;
  for (const TMaskMatches& matches : streams)
    for (const TFoundFile& found : matches.Files) {
      uint64_t size = 0;
      jobs += GetFoundFileSize(found, size) ? JobsOfStreamBytes(size) : 1;
      if (jobs >= mostUseful) return mostUseful;
    }
  return jobs;
}

const char kUsageLine[] = "Usage: Lirrup <RWSFiles>...";

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  std::vector<std::string> args = ProgramArguments(argc, argv);
  if (args.empty()) {
    PrintLine("Incorrect number of parameters.");
    PrintLine(kUsageLine);
    return esNotStarted;
  }
  if (std::any_of(args.begin(), args.end(), IsHelpRequest)) {
    PrintLine(kUsageLine);
    PrintLine("See \"man Lirrup\" or README.md for the options.");
    return esSucceeded;
  }
  // Every argument is a mask, walked in the order given. No track may overwrite a stream
  // of the run, the one being read or one still to come, of any mask.
  TFileSystemPtr files = NewFileSystem();
  std::vector<TMaskMatches> streams;
  TProtectedFiles protectedFiles;
  for (const std::string& mask : args) {
    streams.push_back(FindMaskMatches(*files, mask));
    ProtectMatches(streams.back(), protectedFiles);
  }
  TStreamConverter converter;  // its buffers outlive the pool's jobs
  converter.Files = files.get();
  unsigned threads = ReserveConverterBuffers(
      converter,
      ThreadsWithinFileRoom(ThreadCountFromEnvironment("LIRRUP_THREADS", UsefulWorkers(streams))));
  TOrderedPool pool;
  TConsole console;  // the lines of the walk
  // The byte window counts stream files: jobs hold at most one per thread. The jobs are few
  // and long, and their lines few, so the main thread prints them itself: a printer thread
  // would add a hand-off to each job for nothing.
  if (threads > 1 && StartPool(pool, threads, threads, PrintLine, ppMainThread) > 0) {
    // Every line of the walk waits behind the tracks of the streams before it.
    console.Route = [&pool](const std::string& line) { SubmitLine(pool, line); };
    converter.Pool = &pool;
  }
  // Memory the main thread cannot get (a stream's header, a track's job) ends the run with
  // one line, after the lines of everything handed out before; nothing is left running.
  bool outOfMemory = false;
  try {
    for (const TMaskMatches& matches : streams)
      WalkFileMask(console, matches, omRead, pnFullPath,
                   [&console, &protectedFiles, &converter](TFile& file, const std::string& path) {
                     ConvertStream(console, file, path, protectedFiles, converter);
                   });
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (converter.Pool) {
    try {
      DrainPool(pool);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;  // the printing's, thrown here: nothing after it is printed
    }
    console.Route = nullptr;
  }
  if (outOfMemory) {
    PrintLine("Out of memory.");
    return esFailed;
  }
  return WalkStatus();
}
