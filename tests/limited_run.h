// Runs a built tool the way the fault tests need it: under a memory limit of 1 GiB and a
// time limit, with its peak memory measured by /usr/bin/time. POSIX-only test code, like
// run_tool.h.
#pragma once

#include <string>
#include <vector>

// The tools under test are built with the flags of the tests: with AddressSanitizer or
// ThreadSanitizer when these are. Such a tool reserves terabytes of address space for its
// shadow memory, so it cannot start under `ulimit -v`, and it ends the process when an
// allocation fails instead of throwing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOOLS_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOOLS_UNDER_SANITIZER 1
#endif
#endif
#ifdef TOOLS_UNDER_SANITIZER
constexpr bool kToolsUnderSanitizer = true;
#else
constexpr bool kToolsUnderSanitizer = false;
#endif

struct TLimitedRun {
  std::vector<std::string> Lines;  // what the tool printed, without the measurement
  int ExitStatus = -1;             // 124 when the time limit ended it
  long PeakKiB = -1;               // peak resident memory; -1 when it was not reported
};

// /usr/bin/time, which measures the peak memory, is there.
bool CanMeasurePeakMemory();

// Runs `command` with `args` in `directory`; `shellPrefix` goes before the limits, for
// example "ulimit -f 1024;".
TLimitedRun RunLimited(const std::string& command, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& shellPrefix = "");
