// The file sets of the benchmark: a game-like tree of ~2,000 files from a few hundred
// bytes to a few MiB, and a set of 20,000 files of about 1 KiB. Every file's content
// comes from its own seed, so it can be made again for each archive without holding the
// whole set in memory twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workload_content.h"

struct TWorkFile {
  std::string Name;  // as in the name file: backslash-separated, relative
  TContentKind Kind;
  size_t Size;
  uint64_t Seed;
};

// `count` files adding up to about `totalBytes`, in nested directories.
std::vector<TWorkFile> PlanGameFiles(uint64_t seed, size_t count, uint64_t totalBytes);

// `count` files of 512 .. 1535 bytes, in two levels of directories.
std::vector<TWorkFile> PlanSmallFiles(uint64_t seed, size_t count);

std::string MakeFileContent(const TWorkFile& file);

// The name with "/" for the file system.
std::string SlashName(const std::string& name);
