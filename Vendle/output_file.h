// Creating an entry's output file together with the directories it lies in.
#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_set>

#include "platform.h"

// Every directory chain this run has attempted, made or not, so that an archive of
// thousands of entries in a few directories does not walk each chain again; a chain that
// could not be made is not attempted again either. Workers create files at the same time:
// they look chains up side by side, and one that needs a chain another is making waits
// until it is made.
struct TAttemptedDirectories {
  std::shared_mutex Mutex;
  std::unordered_set<std::string> Chains;
};

// Creates the directory of `path` (relative to the current directory, "/" separated) and
// every missing one above it, then creates or truncates the file. Fails without
// truncating when the path is one of `protectedFiles`.
bool CreateOutputFile(const std::string& path, TFile& file,
                      const TProtectedFiles& protectedFiles, TAttemptedDirectories& attempted);
