// A worker takes the earliest job that has not started and whose wave is the active one
// (the earliest with unfinished jobs); the job at the head can therefore always run, and
// the printing, waiting for the head, never waits for ever, nor the main thread waiting
// for it.
//
// The printer takes a finished job off the head and prints it outside the lock, so that
// the main thread, which only queues and waits, is held up by neither the printing nor the
// printed hooks. A failure of the printing is kept until the main thread next calls into
// the pool, which throws it there: every line before the failure is printed, none after.
// The main thread, when it prints, does the same inside its calls.
#include "ordered_pool.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "console.h"

namespace {

constexpr unsigned kJobsPerWorker = 64;

// Wakes one idle worker when runnable jobs wait. Each woken worker wakes the next while
// jobs are left, so the main thread, which submits them all, wakes one only when it finds
// none waiting. Called with the mutex held.
void WakeForRunnable(TOrderedPool& pool) {
  if (!pool.Runnable.empty() && pool.IdleWorkers > 0) pool.WorkReady.notify_one();
}

// Moves on to the next wave while the active one has nothing left unfinished. Called with
// the mutex held.
void AdvanceWaves(TOrderedPool& pool) {
  while (pool.ActiveWave < pool.SubmitWave) {
    auto unfinished = pool.UnfinishedByWave.find(pool.ActiveWave);
    if (unfinished != pool.UnfinishedByWave.end()) {
      if (unfinished->second > 0) return;
      pool.UnfinishedByWave.erase(unfinished);
    }
    ++pool.ActiveWave;
    // The node moves from one set to the other: nothing is allocated, nothing thrown.
    while (!pool.Waiting.empty() && (*pool.Waiting.begin())->Wave == pool.ActiveWave)
      pool.Runnable.insert(pool.Waiting.extract(pool.Waiting.begin()));
    WakeForRunnable(pool);
  }
}

void RunWorker(TOrderedPool& pool, unsigned worker) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  for (;;) {
    ++pool.IdleWorkers;
    pool.WorkReady.wait(lock, [&] { return pool.Stopping || !pool.Runnable.empty(); });
    --pool.IdleWorkers;
    if (pool.Runnable.empty()) return;  // stopping, and nothing is left to run
    TPoolJob* job = *pool.Runnable.begin();
    pool.Runnable.erase(pool.Runnable.begin());
    WakeForRunnable(pool);
    TPoolWork work = std::move(job->Work);
    lock.unlock();
    std::vector<std::string> lines;
    try {
      work(worker, lines);
    } catch (const std::bad_alloc&) {
      // Work that could not get its memory ends with the lines it has; the work itself
      // turns its failures into messages where it can.
    }
    // What the work captured goes now, not when it is printed, and outside the lock: it may
    // give bytes back to the pool.
    work = nullptr;
    lock.lock();
    job->Lines = std::move(lines);
    job->Done = true;
    if (--pool.UnfinishedByWave[job->Wave] == 0) AdvanceWaves(pool);
    // The printing waits for nothing but the head to be done (or bytes, on the main thread).
    if (job == pool.Jobs.front().get()) {
      if (pool.PrintsOnMainThread)
        pool.Printed.notify_all();
      else
        pool.HeadDone.notify_one();
    }
  }
}

// A job's lines and its printed hook; false when memory ran out on the way.
bool PrintJob(TOrderedPool& pool, TPoolJob& job) {
  try {
    for (const std::string& line : job.Lines) pool.Print(line);
    if (job.Printed) job.Printed();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Flush() {
  try {
    FlushLines();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Ends the printing for good: no line of the jobs still queued is to be printed, so those
// not started never run. Called with the mutex held.
void FailPrinting(TOrderedPool& pool) {
  pool.PrintFailed = true;
  pool.Runnable.clear();
  pool.Waiting.clear();
}

bool HeadIsDone(const TOrderedPool& pool) {
  return !pool.Jobs.empty() && pool.Jobs.front()->Done;
}

// Prints the finished job at the head, outside the lock; false when there was none or the
// printing failed. Called with the mutex held.
bool PrintHead(TOrderedPool& pool, std::unique_lock<std::mutex>& lock) {
  if (pool.PrintFailed || !HeadIsDone(pool)) return false;
  std::unique_ptr<TPoolJob> job = std::move(pool.Jobs.front());
  pool.Jobs.pop_front();
  pool.PrinterBusy = true;
  lock.unlock();
  const bool printed = PrintJob(pool, *job);
  job.reset();  // what the hook captured goes outside the lock too
  lock.lock();
  pool.PrinterBusy = false;
  pool.Unflushed = true;
  if (!printed) FailPrinting(pool);
  return printed;
}

// Writes out the console's lines printed since the last time, outside the lock. Called
// with the mutex held.
void FlushPrinted(TOrderedPool& pool, std::unique_lock<std::mutex>& lock) {
  pool.PrinterBusy = true;
  lock.unlock();
  const bool flushed = Flush();
  lock.lock();
  pool.PrinterBusy = false;
  pool.Unflushed = false;
  if (!flushed) FailPrinting(pool);
}

// The printer thread: prints the finished jobs at the head in submission order and, with
// nothing to print while the main thread waits, writes out the console's lines, so that
// the user sees every line printed so far. Ends when the pool stops, or for good at a
// failure of the printing.
void RunPrinter(TOrderedPool& pool) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  while (!pool.PrintFailed) {
    pool.HeadDone.wait(lock, [&] {
      return pool.Stopping || HeadIsDone(pool) || (pool.MainWaiting && pool.Unflushed);
    });
    if (HeadIsDone(pool))
      PrintHead(pool, lock);
    else if (pool.MainWaiting && pool.Unflushed)
      FlushPrinted(pool, lock);
    else
      return;  // stopping, with nothing left to print
    if (pool.MainWaiting) pool.Printed.notify_all();
  }
}

// Ends the workers and the printer once what is queued is handled.
void StopThreads(TOrderedPool& pool) {
  {
    std::lock_guard<std::mutex> lock(pool.Mutex);
    pool.Stopping = true;
  }
  pool.WorkReady.notify_all();
  pool.HeadDone.notify_all();
  for (std::thread& thread : pool.Threads) thread.join();
  if (pool.Printer.joinable()) pool.Printer.join();
}

}  // namespace

unsigned StartPool(TOrderedPool& pool, unsigned threads, uint64_t byteWindow,
                   std::function<void(const std::string&)> print, TPoolPrinter printer) {
  pool.Print = std::move(print);
  pool.ByteWindow = byteWindow;
  pool.PrintsOnMainThread = printer == ppMainThread;
  pool.Unflushed = true;  // lines printed before the pool may wait in the console's block
  for (unsigned worker = 0; worker < threads; ++worker) {
    try {
      pool.Threads.emplace_back(RunWorker, std::ref(pool), worker);
    } catch (const std::system_error&) {
      break;  // the system has no room for another thread: fewer do the work
    }
  }
  if (!pool.Threads.empty() && !pool.PrintsOnMainThread) {
    try {
      pool.Printer = std::thread(RunPrinter, std::ref(pool));
    } catch (const std::system_error&) {
      // Without a printer the pool cannot print: none of it runs.
      StopThreads(pool);
      pool.Threads.clear();
    }
  }
  pool.MaxJobs = static_cast<unsigned>(pool.Threads.size()) * kJobsPerWorker;
  return static_cast<unsigned>(pool.Threads.size());
}

namespace {

// Throws the printing's failure on the main thread. Called with the mutex held.
void ThrowIfPrintFailed(const TOrderedPool& pool) {
  if (pool.PrintFailed) throw std::bad_alloc();
}

// Prints on the main thread what is finished at the head, when the main thread prints.
// Called with the mutex held.
void PrintOnMainThread(TOrderedPool& pool, std::unique_lock<std::mutex>& lock) {
  if (pool.PrintsOnMainThread)
    while (PrintHead(pool, lock)) {
    }
}

// Waits on the main thread until `ready` holds, the lines printed so far written out
// before each wait (by the printer, or here when the main thread prints: what finished
// meanwhile is printed and written before the wait). Called with the mutex held; throws
// when the printing failed.
template <typename TReady>
void WaitForPrinter(TOrderedPool& pool, std::unique_lock<std::mutex>& lock, TReady ready) {
  PrintOnMainThread(pool, lock);
  ThrowIfPrintFailed(pool);
  if (ready()) return;
  pool.MainWaiting = true;
  if (!pool.PrintsOnMainThread) {
    if (pool.Unflushed) pool.HeadDone.notify_one();
    pool.Printed.wait(lock, [&] { return pool.PrintFailed || ready(); });
  } else {
    while (!pool.PrintFailed && !ready()) {
      if (pool.Unflushed)
        FlushPrinted(pool, lock);
      else
        pool.Printed.wait(lock);
      PrintOnMainThread(pool, lock);
    }
  }
  pool.MainWaiting = false;
  ThrowIfPrintFailed(pool);
}

// Everything a job needs is allocated before it joins the queue, so that a bad_alloc
// leaves the pool as it was (the job not queued) and never a job that no worker can take.
void Queue(TOrderedPool& pool, std::unique_ptr<TPoolJob> job) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitForPrinter(pool, lock, [&] { return pool.Jobs.size() < pool.MaxJobs; });
  TPoolJob* queued = job.get();
  queued->Number = pool.Submitted;
  queued->Wave = pool.SubmitWave;
  const bool head = pool.Jobs.empty();
  if (!queued->Done) {
    std::set<TPoolJob*, TJobsByNumber> node;
    node.insert(queued);
    uint64_t& unfinished = pool.UnfinishedByWave[queued->Wave];
    pool.Jobs.push_back(std::move(job));
    ++unfinished;
    if (queued->Wave != pool.ActiveWave) {
      pool.Waiting.insert(node.extract(node.begin()));
    } else {
      pool.Runnable.insert(node.extract(node.begin()));
      if (pool.Runnable.size() == 1) WakeForRunnable(pool);
    }
  } else {
    pool.Jobs.push_back(std::move(job));
    // A line of its own at the head: ready to print.
    if (head && !pool.PrintsOnMainThread) pool.HeadDone.notify_one();
  }
  ++pool.Submitted;
  PrintOnMainThread(pool, lock);
  ThrowIfPrintFailed(pool);
}

}  // namespace

void SubmitJob(TOrderedPool& pool, TPoolWork work, TPoolPrinted printed) {
  auto job = std::make_unique<TPoolJob>();
  job->Printed = std::move(printed);
  job->Work = std::move(work);
  Queue(pool, std::move(job));
}

void StartWave(TOrderedPool& pool) {
  std::lock_guard<std::mutex> lock(pool.Mutex);
  ThrowIfPrintFailed(pool);
  ++pool.SubmitWave;
  AdvanceWaves(pool);
}

void SubmitLine(TOrderedPool& pool, const std::string& line) {
  auto job = std::make_unique<TPoolJob>();
  job->Lines.push_back(line);
  job->Done = true;
  Queue(pool, std::move(job));
}

void AdmitPoolBytes(TOrderedPool& pool, uint64_t bytes) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitForPrinter(pool, lock,
                 [&] { return pool.HeldBytes == 0 || pool.HeldBytes + bytes <= pool.ByteWindow; });
  pool.HeldBytes += bytes;
}

void FreePoolBytes(TOrderedPool& pool, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(pool.Mutex);
  pool.HeldBytes -= std::min(bytes, pool.HeldBytes);
  if (pool.MainWaiting) pool.Printed.notify_all();
}

void DrainPool(TOrderedPool& pool) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitForPrinter(pool, lock, [&] { return pool.Jobs.empty() && !pool.PrinterBusy; });
}

TOrderedPool::~TOrderedPool() {
  if (Threads.empty()) return;
  try {
    DrainPool(*this);
  } catch (const std::bad_alloc&) {
    // The printing failed; the jobs that had started when it did finish, unprinted.
  }
  StopThreads(*this);
  Jobs.clear();
}
