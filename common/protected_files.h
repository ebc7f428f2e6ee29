// The files one run reads, by the identity the file system gives them. Every output of the
// run is checked against them before anything is truncated, so that no spelling, case,
// short name or link of an input can make the run overwrite what it still has to read.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

// Device and inode number on POSIX; volume serial number and file index on Windows.
struct TFileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  auto operator<=>(const TFileIdentity&) const = default;
};

// Sorted, without repeats.
struct TProtectedFiles {
  std::vector<TFileIdentity> Identities;
};

void AddProtectedFile(TProtectedFiles& files, const TFileIdentity& identity);

bool IsProtectedFile(const TProtectedFiles& files, const TFileIdentity& identity);
