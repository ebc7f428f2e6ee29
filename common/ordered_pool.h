// A small pool of worker threads that runs the tools' per-entry and per-track work ahead of
// the console, while every line reaches the console in the order of the sequential run.
//
// The main thread submits jobs and lines in the order the sequential run would handle and
// print them; workers run the jobs, each handing back its lines, and the main thread prints
// the lines of every finished job once all before it are printed. Only the main thread
// calls these functions (FreePoolBytes excepted); only it prints.
//
// Bounds: at most 64 jobs per worker are unprinted at any time, and the bytes admitted with
// AdmitPoolBytes and not yet freed stay within the byte window, except that one admission
// always passes when nothing else is held. Jobs are submitted in waves (StartWave): a job
// starts only once every job of the earlier waves is finished, so the jobs of one wave must
// not depend on each other; the caller's plan (write_plan.h) makes them so.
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

// What the main thread does with a job's results once its lines are printed, in the
// order the jobs were submitted.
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

struct TOrderedPool {
  std::function<void(const std::string&)> Print;  // where finished lines go, in order
  unsigned MaxJobs = 0;
  uint64_t ByteWindow = 0;

  std::mutex Mutex;
  std::condition_variable WorkReady;  // a job may have become runnable, or the pool stops
  std::condition_variable JobDone;    // the head job finished, or bytes were freed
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
  bool WaitingForBytes = false;  // the main thread waits in AdmitPoolBytes
  unsigned IdleWorkers = 0;      // waiting for a runnable job
  bool Stopping = false;
  std::vector<std::thread> Threads;

  TOrderedPool() = default;
  TOrderedPool(const TOrderedPool&) = delete;
  TOrderedPool& operator=(const TOrderedPool&) = delete;
  ~TOrderedPool();  // finishes and prints every job, then joins the workers
};

// Starts up to `threads` workers and returns how many the system let start; with none, the
// pool must not be used. `print` receives every line, on the main thread.
unsigned StartPool(TOrderedPool& pool, unsigned threads, uint64_t byteWindow,
                   std::function<void(const std::string&)> print);

// Queues `work` in the current wave; waits first, printing what is finished, while the
// pool holds its most unprinted jobs. `printed`, when given, runs on the main thread right
// after the job's lines are printed.
void SubmitJob(TOrderedPool& pool, TPoolWork work, TPoolPrinted printed = nullptr);

// Ends the current wave: jobs submitted after this start only once every job submitted
// before it is finished. Their lines are still printed in submission order, and the main
// thread does not wait here.
void StartWave(TOrderedPool& pool);

// Queues a line of the main thread's own, printed after every line submitted before it.
void SubmitLine(TOrderedPool& pool, const std::string& line);

// Waits, printing what is finished, until `bytes` fit into the byte window, then holds them
// until FreePoolBytes.
void AdmitPoolBytes(TOrderedPool& pool, uint64_t bytes);

// Gives back bytes of an admission; any thread may call it.
void FreePoolBytes(TOrderedPool& pool, uint64_t bytes);

// Waits until every job submitted so far is finished, and prints all lines.
void DrainPool(TOrderedPool& pool);
