// Which file an output is, as the file system will take it: the folder it lies in, by the
// identity the system gives that folder (so every link, mount and spelling of one folder
// is one), and its last component folded the way names are matched there. A file that is
// there already with several names is itself the identity, by the system's identity of it.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include "protected_files.h"

struct TOutputIdentity {
  TFileIdentity Folder;  // the folder; for an existing file of several links, the file
  std::string Name;      // the folded last component; empty for such a file
  auto operator<=>(const TOutputIdentity&) const = default;
};

template <>
struct std::hash<TOutputIdentity> {
  size_t operator()(const TOutputIdentity& identity) const noexcept {
    size_t h = std::hash<std::string>()(identity.Name);
    h ^= std::hash<uint64_t>()(identity.Folder.Index) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= std::hash<uint64_t>()(identity.Folder.Volume) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  }
};
