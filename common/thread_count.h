// How many worker threads a tool runs with: the cores it may use, or what the user sets in
// the tool's environment variable (VENDLE_THREADS, LIRRUP_THREADS).
#pragma once

#include <cstdint>

constexpr unsigned kMaxThreads = 64;
constexpr unsigned kDefaultMaxThreads = 16;

// A whole number from 1 to kMaxThreads in `value` is taken as it is; anything else (no
// value, an empty one, 0, a number too large, text) gives the machine's `cores`, at most
// kDefaultMaxThreads and at least 1. 1 means the sequential run, without worker threads.
unsigned ThreadCount(const char* value, unsigned cores);

// ThreadCount of the environment variable `variable` and the processors this process may
// run on; by default no more than `usefulWorkers`, the most the run's work can keep busy.
unsigned ThreadCountFromEnvironment(const char* variable, uint64_t usefulWorkers = UINT64_MAX);

// Of `threads` workers, how many the process's limits leave room for, at least 1: each
// worker holds `workerFiles` files besides the `mainFiles` of the main thread, within the
// open-file room; and the address space a worker takes, kWorkerAddressSpace, stays within
// half the address-space limit, so that the entries' memory still fits beside it. That is
// its stack (8 MiB where the stack limit is the usual one) and the heap a thread of its
// own may reserve (64 MiB with glibc on 64-bit systems).
constexpr uint64_t kWorkerAddressSpace = uint64_t{72} << 20;
unsigned ThreadsWithinLimits(unsigned threads, uint64_t mainFiles, uint64_t workerFiles);
