// Which build of the tools the end-to-end tests drive. A Windows build run through wine
// cannot meet a few POSIX-only set-ups (symlinks to /dev/full, ulimit, file modes); those
// tests skip themselves with their reason.
#pragma once

#include <cstdlib>

#ifndef TOOLS_UNDER_WINDOWS
#define TOOLS_UNDER_WINDOWS 0
#endif

constexpr bool kUnderWindows = TOOLS_UNDER_WINDOWS;

// True when the tests run the tools under memcheck (scripts/test-release.sh), whose log a
// file-size limit would cut short.
inline const bool kUnderMemcheck = std::getenv("MEMCHECK_LOGS") != nullptr;

// The end of one console line as the tools print it: the C runtime of the Windows build
// writes standard output in text mode.
constexpr const char* kLineEnd = kUnderWindows ? "\r\n" : "\n";
