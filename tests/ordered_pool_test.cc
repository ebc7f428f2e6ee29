// The ordered pool: lines in submission order whatever order the jobs finish in, bounded
// unprinted jobs and held bytes, one job at a time per worker index, and waves that start
// once the jobs before them are finished.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ordered_pool.h"
#include "thread_count.h"

namespace {

void Pause(int microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// Polls `done` for up to a few seconds.
template <typename TDone>
bool Eventually(TDone done) {
  for (int i = 0; i < 4000 && !done(); ++i) Pause(1000);
  return done();
}

void Ignore(const std::string&) {}

// ThreadSanitizer's runtime brings an allocator of its own, which the program cannot replace.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define POOL_TEST_KEEPS_THE_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define POOL_TEST_KEEPS_THE_ALLOCATOR 1
#endif

// Allocations of the main thread that fail on demand: the Nth from now throws bad_alloc.
thread_local int allocationsUntilFailure = 0;  // 0: none fails

#ifndef POOL_TEST_KEEPS_THE_ALLOCATOR
void* Allocate(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
#endif

}  // namespace

// The program's allocator, so that a test can make one allocation of the main thread fail;
// unarmed it is malloc.
#ifndef POOL_TEST_KEEPS_THE_ALLOCATOR
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif

TEST(OrderedPool, PrintsLinesInSubmissionOrder) {
  std::vector<std::string> printed;
  std::vector<std::string> expected;
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, 4, 0, [&](const std::string& line) { printed.push_back(line); }),
              4u);
    for (int i = 0; i < 200; ++i) {
      std::string own = "main " + std::to_string(i);
      SubmitLine(pool, own);
      expected.push_back(own);
      // Later jobs are often quicker than earlier ones.
      SubmitJob(pool, [i](unsigned, std::vector<std::string>& lines) {
        Pause((200 - i) % 7 * 50);
        lines.push_back("job " + std::to_string(i));
        lines.push_back("  more of job " + std::to_string(i));
      });
      expected.push_back("job " + std::to_string(i));
      expected.push_back("  more of job " + std::to_string(i));
      if (i == 100) {
        DrainPool(pool);
        EXPECT_EQ(printed, expected);  // a drain prints everything submitted before it
      }
    }
  }  // the pool's end prints the rest
  EXPECT_EQ(printed, expected);
}

TEST(OrderedPool, HandsEachJobsResultsToThePrinterRightAfterItsLines) {
  // The hooks run on one thread, the printer's, not on the main thread.
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id printer;
  std::vector<std::string> printed, expected;
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, 4, 0, [&](const std::string& line) { printed.push_back(line); }),
              4u);
    for (int i = 0; i < 100; ++i) {
      auto result = std::make_shared<int>(-1);
      SubmitJob(
          pool,
          [i, result](unsigned, std::vector<std::string>& lines) {
            Pause((100 - i) % 5 * 50);
            *result = i * i;
            lines.push_back("job " + std::to_string(i));
          },
          [&, i, result] {
            if (i == 0) printer = std::this_thread::get_id();
            EXPECT_NE(std::this_thread::get_id(), mainThread);
            EXPECT_EQ(std::this_thread::get_id(), printer);
            printed.push_back("result " + std::to_string(*result));
          });
      expected.push_back("job " + std::to_string(i));
      expected.push_back("result " + std::to_string(i * i));
    }
  }
  EXPECT_EQ(printed, expected);
}

TEST(OrderedPool, HoldsAtMostSixtyFourUnprintedJobsPerWorker) {
  constexpr int kJobs = 150, kHeld = 2 * 64;
  std::atomic<bool> release{false};
  std::atomic<int> submitted{0};
  std::vector<std::string> printed;
  TOrderedPool pool;
  ASSERT_EQ(StartPool(pool, 2, 0, [&](const std::string& line) { printed.push_back(line); }),
            2u);
  // The submitting thread is the pool's main thread here; the test watches it.
  std::thread main([&] {
    for (int i = 0; i < kJobs; ++i) {
      SubmitJob(pool, [&, i](unsigned, std::vector<std::string>& lines) {
        while (!release) Pause(100);
        lines.push_back(std::to_string(i));
      });
      ++submitted;
    }
    DrainPool(pool);
  });
  ASSERT_TRUE(Eventually([&] { return submitted == kHeld; }));
  Pause(20000);
  EXPECT_EQ(submitted, kHeld);  // the next waits for the first to be printed
  release = true;
  main.join();
  EXPECT_EQ(submitted, kJobs);
  ASSERT_EQ(printed.size(), static_cast<size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(printed[i], std::to_string(i));
}

TEST(OrderedPool, AdmitsBytesWithinTheWindow) {
  TOrderedPool pool;
  ASSERT_EQ(StartPool(pool, 2, 100, Ignore), 2u);
  AdmitPoolBytes(pool, 1000);  // alone, more than the window passes
  std::atomic<int> admitted{0};
  std::thread main([&] {
    AdmitPoolBytes(pool, 60);
    ++admitted;
    AdmitPoolBytes(pool, 40);
    ++admitted;
    AdmitPoolBytes(pool, 1);
    ++admitted;
  });
  Pause(20000);
  EXPECT_EQ(admitted, 0);
  FreePoolBytes(pool, 1000);  // from another thread than the one admitting
  ASSERT_TRUE(Eventually([&] { return admitted == 2; }));
  Pause(20000);
  EXPECT_EQ(admitted, 2);  // 60 + 40 fill the window
  FreePoolBytes(pool, 40);
  main.join();
  EXPECT_EQ(admitted, 3);
}

TEST(OrderedPool, RunsOneJobAtATimePerWorkerIndex) {
  constexpr unsigned kThreads = 3;
  std::atomic<int> busy[kThreads] = {};
  std::atomic<bool> outOfRange{false}, shared{false};
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, kThreads, 0, Ignore), kThreads);
    for (int i = 0; i < 300; ++i)
      SubmitJob(pool, [&](unsigned worker, std::vector<std::string>&) {
        if (worker >= kThreads) {
          outOfRange = true;
          return;
        }
        if (++busy[worker] != 1) shared = true;
        Pause(20);
        --busy[worker];
      });
  }
  EXPECT_FALSE(outOfRange);
  EXPECT_FALSE(shared);
}

TEST(OrderedPool, FreesBytesHeldByWhatAJobCaptured) {
  // What a job captured is released by the worker that ran it, which may hand bytes back to
  // the pool from there, as a stream's data shared by its tracks does.
  TOrderedPool pool;
  ASSERT_EQ(StartPool(pool, 2, 10, Ignore), 2u);
  AdmitPoolBytes(pool, 10);
  auto held = std::shared_ptr<int>(new int(0), [&](int* value) {
    FreePoolBytes(pool, 10);
    delete value;
  });
  SubmitJob(pool, [held](unsigned, std::vector<std::string>&) {});
  held.reset();
  AdmitPoolBytes(pool, 10);  // waits for the job's capture to go
  DrainPool(pool);
}

TEST(OrderedPool, StartsAWaveOnceEveryJobBeforeItIsFinished) {
  // Waves of several sizes: the jobs of one wave run side by side (each waits until all of
  // its wave have started), and none starts before every job of the earlier waves is done.
  const int sizes[] = {3, 1, 4, 2, 3};
  std::atomic<int> finished{0};
  std::atomic<bool> early{false}, apart{false};
  std::vector<std::string> printed, expected;
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, 4, 0, [&](const std::string& line) { printed.push_back(line); }),
              4u);
    int before = 0;
    for (int wave = 0; wave < 5; ++wave) {
      auto started = std::make_shared<std::atomic<int>>(0);
      for (int j = 0; j < sizes[wave]; ++j) {
        int size = sizes[wave];
        SubmitJob(pool,
                  [&, before, started, size, j](unsigned, std::vector<std::string>& lines) {
                    if (finished != before) early = true;
                    ++*started;
                    if (!Eventually([&] { return *started == size; })) apart = true;
                    Pause((size - j) * 300);  // the later ones finish first
                    lines.push_back("job " + std::to_string(before + j));
                    ++finished;
                  });
        expected.push_back("job " + std::to_string(before + j));
      }
      SubmitLine(pool, "after wave " + std::to_string(wave));  // the main thread goes on
      expected.push_back("after wave " + std::to_string(wave));
      before += sizes[wave];
      StartWave(pool);
    }
  }
  EXPECT_FALSE(early);
  EXPECT_FALSE(apart);
  EXPECT_EQ(printed, expected);
}

TEST(OrderedPool, WorkThatRunsOutOfMemoryEndsWithItsLinesAndTheRunGoesOn) {
  std::vector<std::string> printed;
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, 2, 0, [&](const std::string& line) { printed.push_back(line); }),
              2u);
    for (int i = 0; i < 6; ++i)
      SubmitJob(pool, [i](unsigned, std::vector<std::string>& lines) {
        lines.push_back("job " + std::to_string(i));
        if (i % 2 == 1) throw std::bad_alloc();
        lines.push_back("done " + std::to_string(i));
      });
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"job 0", "done 0", "job 1", "job 2", "done 2",
                                               "job 3", "job 4", "done 4", "job 5"}));
}

// Printing that runs out of memory, in a printed hook or in printing a line: nothing is
// printed after the failure, no job that had not started runs, and the main thread's next
// call into the pool throws, or the one it waits in; the pool's end then throws nothing.
// A pool whose main thread prints fails the same way inside the call that prints.
TEST(OrderedPool, APrintingThatRunsOutOfMemoryEndsThePrintingAndThrowsOnTheMainThread) {
  using TCall = std::function<void(TOrderedPool&)>;
  const TCall submitJob = [](TOrderedPool& pool) {
    SubmitJob(pool, [](unsigned, std::vector<std::string>& lines) { lines.push_back("late"); });
  };
  const TCall submitLine = [](TOrderedPool& pool) { SubmitLine(pool, "late"); };
  const TCall startWave = [](TOrderedPool& pool) { StartWave(pool); };
  const TCall admit = [](TOrderedPool& pool) { AdmitPoolBytes(pool, 1); };  // past the window
  const TCall drain = [](TOrderedPool& pool) { DrainPool(pool); };
  const struct {
    const char* Name;
    bool InPrint;       // the failure comes printing a line, else in a printed hook
    bool WaitingFirst;  // the call waits when the failure comes, else comes after it
    TCall Call;         // null: none, only the pool's end
  } cases[] = {
      {"hook, then SubmitJob", false, false, submitJob},
      {"hook, then SubmitLine", false, false, submitLine},
      {"hook, then StartWave", false, false, startWave},
      {"hook, then AdmitPoolBytes", false, false, admit},
      {"hook, then DrainPool", false, false, drain},
      {"line, then DrainPool", true, false, drain},
      {"hook, in DrainPool", false, true, drain},
      {"hook, in AdmitPoolBytes", false, true, admit},
      {"line, in AdmitPoolBytes", true, true, admit},
      {"hook, then the pool's end", false, false, nullptr},
  };
  for (TPoolPrinter printer : {ppOwnThread, ppMainThread}) {
    for (const auto& c : cases) {
      // The main thread prints only inside its calls, so only a call that waits meets it.
      if (printer == ppMainThread && !c.WaitingFirst) continue;
      SCOPED_TRACE(std::string(c.Name) + (printer == ppMainThread ? ", main thread prints" : ""));
      std::vector<std::string> printed;
      std::atomic<bool> go{false}, release{false};
      std::atomic<int> ran[10] = {};
      {
        TOrderedPool pool;
        ASSERT_EQ(StartPool(pool, 2, 1,
                            [&](const std::string& line) {
                              if (c.InPrint && line == "job 2") throw std::bad_alloc();
                              printed.push_back(line);
                            },
                            printer),
                  2u);
        AdmitPoolBytes(pool, 1);  // the window is full
        // Job 0 holds the others back until all are queued; jobs 3 and 4 keep both workers
        // until the failure is there (hook 1 waits for them), so that 5 to 9 have not started.
        std::atomic<int> holding{0};
        for (int i = 0; i < 10; ++i)
          SubmitJob(
              pool,
              [&, i](unsigned, std::vector<std::string>& lines) {
                if (i == 0)
                  while (!go) Pause(100);
                if (i == 3 || i == 4) {
                  ++holding;
                  while (!release) Pause(100);
                }
                ++ran[i];
                lines.push_back("job " + std::to_string(i));
              },
              [&, i] {
                if (i == 1)
                  while (holding < 2) Pause(100);
                if (!c.InPrint && i == 2) throw std::bad_alloc();
                printed.push_back("hook " + std::to_string(i));
              });
        auto failed = [&pool] {
          std::lock_guard<std::mutex> lock(pool.Mutex);
          return pool.PrintFailed;
        };
        bool threw = false;
        if (c.WaitingFirst) {
          std::thread later([&] {
            Pause(20000);
            go = true;
          });
          try {
            c.Call(pool);
          } catch (const std::bad_alloc&) {
            threw = true;
          }
          later.join();
          EXPECT_TRUE(failed());
        } else {
          go = true;
          ASSERT_TRUE(Eventually(failed));
          if (c.Call) {
            try {
              c.Call(pool);
            } catch (const std::bad_alloc&) {
              threw = true;
            }
          }
        }
        EXPECT_EQ(threw, c.Call != nullptr);
        release = true;
      }  // the running jobs finish, unprinted
      std::vector<std::string> expected = {"job 0", "hook 0", "job 1", "hook 1"};
      if (!c.InPrint) expected.push_back("job 2");
      EXPECT_EQ(printed, expected);
      for (int i = 0; i < 10; ++i) EXPECT_EQ(ran[i], i < 5 ? 1 : 0) << "job " << i;
    }
  }
}

// Every allocation a submission makes fails in turn, in the active wave and in a later one:
// a submission that throws leaves no job behind, and the pool runs and prints the others.
TEST(OrderedPool, ASubmissionThatRunsOutOfMemoryLeavesThePoolAsItWas) {
#ifdef POOL_TEST_KEEPS_THE_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
#endif
  std::vector<std::string> printed, expected;
  printed.reserve(1000);  // printing allocates nothing (short lines stay in place)
  std::atomic<bool> release{false};
  {
    TOrderedPool pool;
    ASSERT_EQ(StartPool(pool, 2, 0, [&](const std::string& line) { printed.push_back(line); }),
              2u);
    int number = 0;
    for (int wave = 0; wave < 2; ++wave) {
      // A job that holds its wave open, so that the next wave's jobs wait.
      SubmitJob(pool, [&release](unsigned, std::vector<std::string>&) {
        while (!release) Pause(100);
      });
      for (int failAt = 1; failAt <= 8; ++failAt) {
        std::string line = "job " + std::to_string(number++);
        bool queued = true;
        allocationsUntilFailure = failAt;
        try {
          SubmitJob(pool, [line](unsigned, std::vector<std::string>& lines) {
            lines.push_back(line);
          });
        } catch (const std::bad_alloc&) {
          queued = false;
        }
        allocationsUntilFailure = 0;
        if (queued) expected.push_back(line);
      }
      if (wave == 0) StartWave(pool);
    }
    release = true;
    DrainPool(pool);
  }
  EXPECT_EQ(printed, expected);
  EXPECT_LT(expected.size(), 16u);  // some submissions did fail
}

TEST(ThreadCount, TakesAWholeNumberElseTheCoresUpToSixteen) {
  const struct {
    const char* Value;
    unsigned Cores, Expected;
  } cases[] = {
      {nullptr, 8, 8}, {nullptr, 1, 1}, {nullptr, 0, 1}, {nullptr, 40, 16}, {"", 8, 8},
      {"1", 8, 1},     {"3", 1, 3},     {"64", 8, 64},   {"65", 8, 8},      {"0", 8, 8},
      {"007", 8, 8},   {"-2", 8, 8},    {"4x", 8, 8},    {" 4", 8, 8},
      {"99999999999999999999", 8, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThreadCount(c.Value, c.Cores), c.Expected)
        << (c.Value ? c.Value : "(unset)") << " on " << c.Cores << " cores";
}
