// The outputs of the entries that workers may be writing at the same time. Entries of one
// output path are kept in order by the pool's key (OutputKey); what else could make the
// outcome depend on which entry is written first is noticed here: an entry's file where an
// earlier entry makes a directory, its directory where an earlier entry writes a file, or a
// directory spelled in another case than an earlier one, which a case-insensitive file
// system makes under the spelling that comes first.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

struct TOutputsInFlight {
  std::unordered_set<std::string> Files;                     // by OutputKey
  std::unordered_map<std::string, std::string> Directories;  // OutputKey -> as spelled
};

// The key of an output path ("/" separated, in the code page): upper-cased, so that names a
// case-insensitive file system takes for one are one.
std::string OutputKey(const std::string& path);

// Adds `path` and its directories and returns true when it can be written alongside the
// outputs in flight; returns false and adds nothing when it must wait until they are done.
bool AddOutputInFlight(TOutputsInFlight& outputs, const std::string& path);
