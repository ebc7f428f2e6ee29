// A worker takes the earliest job that has not started and whose wave is the active one
// (the earliest with unfinished jobs); the job at the head can therefore always run, and
// the main thread, waiting for the head to be printed, never waits for ever.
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
    // The main thread waits for nothing but the head to be done, or for bytes.
    if (job == pool.Jobs.front().get()) pool.JobDone.notify_all();
  }
}

}  // namespace

unsigned StartPool(TOrderedPool& pool, unsigned threads, uint64_t byteWindow,
                   std::function<void(const std::string&)> print) {
  pool.Print = std::move(print);
  pool.ByteWindow = byteWindow;
  for (unsigned worker = 0; worker < threads; ++worker) {
    try {
      pool.Threads.emplace_back(RunWorker, std::ref(pool), worker);
    } catch (const std::system_error&) {
      break;  // the system has no room for another thread: fewer do the work
    }
  }
  pool.MaxJobs = static_cast<unsigned>(pool.Threads.size()) * kJobsPerWorker;
  return static_cast<unsigned>(pool.Threads.size());
}

namespace {

// Prints the lines of the finished jobs at the head; false when there were none. Called
// with the mutex held, which is let go while printing.
bool PrintFinished(TOrderedPool& pool, std::unique_lock<std::mutex>& lock) {
  bool printed = false;
  while (!pool.Jobs.empty() && pool.Jobs.front()->Done) {
    printed = true;
    std::unique_ptr<TPoolJob> job = std::move(pool.Jobs.front());
    pool.Jobs.pop_front();
    lock.unlock();
    for (const std::string& line : job->Lines) pool.Print(line);
    if (job->Printed) job->Printed();
    lock.lock();
  }
  return printed;
}

// Waits, printing, until `ready` holds. Called with the mutex held. The console's lines
// are written out before each wait (FlushLines), outside the lock, so that the user sees
// every line printed so far while the main thread waits; what finished meanwhile is
// printed and written before the wait.
template <typename TReady>
void WaitPrinting(TOrderedPool& pool, std::unique_lock<std::mutex>& lock, TReady ready) {
  bool flushed = false;
  for (;;) {
    if (PrintFinished(pool, lock)) flushed = false;
    if (ready()) return;
    if (!flushed) {
      lock.unlock();
      FlushLines();
      lock.lock();
      flushed = true;
      continue;
    }
    pool.JobDone.wait(lock);
  }
}

// Everything a job needs is allocated before it joins the queue, so that a bad_alloc
// leaves the pool as it was (the job not queued) and never a job that no worker can take.
void Queue(TOrderedPool& pool, std::unique_ptr<TPoolJob> job) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitPrinting(pool, lock, [&] { return pool.Jobs.size() < pool.MaxJobs; });
  TPoolJob* queued = job.get();
  queued->Number = pool.Submitted;
  queued->Wave = pool.SubmitWave;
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
  }
  ++pool.Submitted;
  PrintFinished(pool, lock);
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
  pool.WaitingForBytes = true;
  WaitPrinting(pool, lock,
               [&] { return pool.HeldBytes == 0 || pool.HeldBytes + bytes <= pool.ByteWindow; });
  pool.WaitingForBytes = false;
  pool.HeldBytes += bytes;
}

void FreePoolBytes(TOrderedPool& pool, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(pool.Mutex);
  pool.HeldBytes -= std::min(bytes, pool.HeldBytes);
  if (pool.WaitingForBytes) pool.JobDone.notify_all();
}

void DrainPool(TOrderedPool& pool) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitPrinting(pool, lock, [&] { return pool.Jobs.empty(); });
}

TOrderedPool::~TOrderedPool() {
  if (Threads.empty()) return;
  DrainPool(*this);
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Stopping = true;
  }
  WorkReady.notify_all();
  for (std::thread& thread : Threads) thread.join();
}
