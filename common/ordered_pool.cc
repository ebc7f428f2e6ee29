// A worker takes the first job in submission order that has not started and whose key no
// earlier unfinished job holds; the job at the head can therefore always run, and the main
// thread, waiting for the head to be printed, never waits for ever.
#include "ordered_pool.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

static constexpr unsigned kJobsPerWorker = 4;

// The next runnable job, or null. Called with the mutex held.
static TPoolJob* NextRunnable(TOrderedPool& pool) {
  std::unordered_set<std::string> heldKeys;
  for (const std::unique_ptr<TPoolJob>& job : pool.Jobs) {
    if (job->Done) continue;
    bool keyFree = job->Key.empty() || heldKeys.count(job->Key) == 0;
    if (!job->Started && keyFree) return job.get();
    if (!job->Key.empty()) heldKeys.insert(job->Key);
  }
  return nullptr;
}

static void RunWorker(TOrderedPool& pool, unsigned worker) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  for (;;) {
    TPoolJob* job = nullptr;
    pool.WorkReady.wait(lock, [&] { return pool.Stopping || (job = NextRunnable(pool)); });
    if (!job) return;  // stopping, and nothing is left to run
    job->Started = true;
    TPoolWork work = std::move(job->Work);
    lock.unlock();
    std::vector<std::string> lines;
    work(worker, lines);
    // What the work captured goes now, not when it is printed, and outside the lock: it may
    // give bytes back to the pool.
    work = nullptr;
    lock.lock();
    job->Lines = std::move(lines);
    job->Done = true;
    pool.JobDone.notify_all();
    if (!job->Key.empty()) pool.WorkReady.notify_all();  // a later job of its key may run
  }
}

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

// Prints the lines of the finished jobs at the head. Called with the mutex held, which is
// let go while printing.
static void PrintFinished(TOrderedPool& pool, std::unique_lock<std::mutex>& lock) {
  while (!pool.Jobs.empty() && pool.Jobs.front()->Done) {
    std::unique_ptr<TPoolJob> job = std::move(pool.Jobs.front());
    pool.Jobs.pop_front();
    lock.unlock();
    for (const std::string& line : job->Lines) pool.Print(line);
    lock.lock();
  }
}

// Waits, printing, until `ready` holds. Called with the mutex held.
template <typename TReady>
static void WaitPrinting(TOrderedPool& pool, std::unique_lock<std::mutex>& lock, TReady ready) {
  for (;;) {
    PrintFinished(pool, lock);
    if (ready()) return;
    pool.JobDone.wait(lock);
  }
}

static void Queue(TOrderedPool& pool, std::unique_ptr<TPoolJob> job) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitPrinting(pool, lock, [&] { return pool.Jobs.size() < pool.MaxJobs; });
  bool runnable = !job->Done;
  pool.Jobs.push_back(std::move(job));
  if (runnable) pool.WorkReady.notify_one();
  PrintFinished(pool, lock);
}

void SubmitJob(TOrderedPool& pool, const std::string& key, TPoolWork work) {
  auto job = std::make_unique<TPoolJob>();
  job->Key = key;
  job->Work = std::move(work);
  Queue(pool, std::move(job));
}

void SubmitLine(TOrderedPool& pool, const std::string& line) {
  auto job = std::make_unique<TPoolJob>();
  job->Lines.push_back(line);
  job->Started = true;
  job->Done = true;
  Queue(pool, std::move(job));
}

void AdmitPoolBytes(TOrderedPool& pool, uint64_t bytes) {
  std::unique_lock<std::mutex> lock(pool.Mutex);
  WaitPrinting(pool, lock,
               [&] { return pool.HeldBytes == 0 || pool.HeldBytes + bytes <= pool.ByteWindow; });
  pool.HeldBytes += bytes;
}

void FreePoolBytes(TOrderedPool& pool, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(pool.Mutex);
  pool.HeldBytes -= std::min(bytes, pool.HeldBytes);
  pool.JobDone.notify_all();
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
