// How many worker threads a tool runs with: the cores it may use, or what the user sets in
// the tool's environment variable (VENDLE_THREADS, LIRRUP_THREADS).
#pragma once

constexpr unsigned kMaxThreads = 64;
constexpr unsigned kDefaultMaxThreads = 16;

// A whole number from 1 to kMaxThreads in `value` is taken as it is; anything else (no
// value, an empty one, 0, a number too large, text) gives the machine's `cores`, at most
// kDefaultMaxThreads and at least 1. 1 means the sequential run, without worker threads.
unsigned ThreadCount(const char* value, unsigned cores);

// ThreadCount of the environment variable `variable` and the processors this process may
// run on.
unsigned ThreadCountFromEnvironment(const char* variable);
