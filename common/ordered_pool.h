// A small pool of worker threads that runs the tools' per-entry and per-track work ahead of
// the console, while every line reaches the console in the order of the sequential run.
//
// The main thread submits jobs and lines in the order the sequential run would handle and
// print them; workers run the jobs, each handing back its lines, and the pool's printer
// thread prints the lines of every finished job once all before it are printed, then runs
// the job's printed hook, so that the main thread only hands out (a pool started with
// ppMainThread prints on the main thread instead, inside its calls into the pool). Only
// the main thread calls these functions (FreePoolBytes excepted); while the pool runs,
// only the printer prints: the main thread routes its own lines through SubmitLine.
//
// Bounds: at most 64 jobs per worker are unprinted at any time, and the bytes admitted with
// AdmitPoolBytes and not yet freed stay within the byte window, except that one admission
// always passes when nothing else is held. Jobs are submitted in waves (StartWave): a job
// starts only once every job of the earlier waves is finished, so the jobs of one wave must
// not depend on each other; the caller's plan (write_plan.h) makes them so.
//
// Memory: work that runs out of memory ends with the lines it has. Printing or a printed
// hook that runs out of memory ends the printing: no later line is printed, no later hook
// runs and no job that has not started runs, and the main thread's next call into the
// pool, or the one it waits in, throws std::bad_alloc, as had the main thread printed there.
// The pool's end then throws nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A job's work: runs on worker `worker` (0 to threads - 1, so that per-thread state can be
// kept in an array), appending its console lines to `lines`.
using TPoolWork = std::function<void(unsigned worker, std::vector<std::string>& lines)>;

// What is done with a job's results once its lines are printed, on the printer thread, in
// the order the jobs were submitted.
using TPoolPrinted = std::function<void()>;

struct TPoolJob {
  uint64_t Number = 0;  // in submission order
  uint64_t Wave = 0;    // the wave it was submitted in
  TPoolWork Work;
  TPoolPrinted Printed;
  std::vector<std::string> Lines;
  bool Done = false;
};

struct TJobsByNumber {
  bool operator()(const TPoolJob* a, const TPoolJob* b) const { return a->Number < b->Number; }
};

// Where the lines are printed: on a thread of the pool's own, or on the main thread inside
// its calls into the pool (for few long jobs, where the hand-off to a printer costs more
// than the printing).
enum TPoolPrinter { ppOwnThread, ppMainThread };

struct TOrderedPool {
  std::function<void(const std::string&)> Print;  // where finished lines go, in order
  unsigned MaxJobs = 0;
  uint64_t ByteWindow = 0;

  std::mutex Mutex;
  std::condition_variable WorkReady;  // a job may have become runnable, or the pool stops
  // For the printer: the head job finished, the main thread began to wait, or the pool stops.
  std::condition_variable HeadDone;
  // For the main thread: a job was printed, bytes were freed, or the printing failed.
  std::condition_variable Printed;
  std::deque<std::unique_ptr<TPoolJob>> Jobs;  // unprinted, in submission order
  uint64_t Submitted = 0;
  // Not started, of the active wave: what the workers take, earliest first.
  std::set<TPoolJob*, TJobsByNumber> Runnable;
  // Waves: jobs of ActiveWave may run; jobs of later waves wait in Waiting (submission
  // order) until every unfinished job of the waves before them is done.
  uint64_t ActiveWave = 0;
  uint64_t SubmitWave = 0;  // the wave SubmitJob puts jobs into
  std::unordered_map<uint64_t, uint64_t> UnfinishedByWave;
  std::set<TPoolJob*, TJobsByNumber> Waiting;
  uint64_t HeldBytes = 0;
  bool MainWaiting = false;   // the main thread waits for room, bytes or the printing
  bool PrinterBusy = false;   // the printer prints a job it took off Jobs, or flushes
  bool Unflushed = false;     // lines were printed since the printer last flushed
  bool PrintFailed = false;   // printing or a printed hook ran out of memory
  unsigned IdleWorkers = 0;   // waiting for a runnable job
  bool Stopping = false;
  std::vector<std::thread> Threads;  // the workers
  std::thread Printer;  // none when the main thread prints
  bool PrintsOnMainThread = false;

  TOrderedPool() = default;
  TOrderedPool(const TOrderedPool&) = delete;
  TOrderedPool& operator=(const TOrderedPool&) = delete;
  // Finishes and prints every job, then joins the threads; after a failure of the printing,
  // lets the jobs that have started finish and drops the others.
  ~TOrderedPool();
};

// Starts up to `threads` workers and, for ppOwnThread, the printer, and returns how many
// workers the system let start; with none, the pool must not be used. `print` receives
// every line, on the printer thread (or the main thread), and the console's lines are
// written out (FlushLines) whenever there is nothing to print while the main thread waits.
unsigned StartPool(TOrderedPool& pool, unsigned threads, uint64_t byteWindow,
                   std::function<void(const std::string&)> print,
                   TPoolPrinter printer = ppOwnThread);

// Queues `work` in the current wave; waits first while the pool holds its most unprinted
// jobs. `printed`, when given, runs on the printer thread (or the main thread) right after
// the job's lines are printed. This and the calls below but FreePoolBytes throw
// std::bad_alloc once the printing failed.
void SubmitJob(TOrderedPool& pool, TPoolWork work, TPoolPrinted printed = nullptr);

// Ends the current wave: jobs submitted after this start only once every job submitted
// before it is finished. Their lines are still printed in submission order, and the main
// thread does not wait here.
void StartWave(TOrderedPool& pool);

// Queues a line of the main thread's own, printed after every line submitted before it.
void SubmitLine(TOrderedPool& pool, const std::string& line);

// Waits until `bytes` fit into the byte window, then holds them until FreePoolBytes.
void AdmitPoolBytes(TOrderedPool& pool, uint64_t bytes);

// Gives back bytes of an admission; any thread may call it.
void FreePoolBytes(TOrderedPool& pool, uint64_t bytes);

// Waits until every job submitted so far is finished and printed, its printed hook run.
void DrainPool(TOrderedPool& pool);
