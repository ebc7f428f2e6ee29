// The cache holds every name of every directory resolved through so far, keyed by the
// resolved prefix, so after the first listing each component is two hash lookups.
#include "path_resolver.h"

#include <algorithm>

#include "name_case.h"

static void AddName(TDirectoryNames& directory, const std::string& name) {
  if (directory.Spelled.insert(name).second)
    directory.ByUpperCase.emplace(UpperCaseUtf8(name), name);  // an earlier spelling stays
}

static void FillNames(TDirectoryNames& directory, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) AddName(directory, name);
}

// The names of `prefix`, listed at the first request. A directory that cannot be listed
// holds nothing, so every name in it stays as written.
static TDirectoryNames& NamesOf(TPathResolver& resolver, const std::string& prefix) {
  auto known = resolver.Directories.find(prefix);
  if (known != resolver.Directories.end()) return known->second;
  TDirectoryNames& directory = resolver.Directories[prefix];
  std::vector<std::string> names;
  if (resolver.ListDirectory(prefix, names)) FillNames(directory, std::move(names));
  return directory;
}

// The existing spelling of `component` in `directory`, or empty when it has none.
static std::string ExistingSpelling(const TDirectoryNames& directory,
                                    const std::string& component) {
  if (directory.Spelled.count(component)) return component;
  auto other = directory.ByUpperCase.find(UpperCaseUtf8(component));
  return other != directory.ByUpperCase.end() ? other->second : std::string();
}

std::string ResolvePath(TPathResolver& resolver, const std::string& path,
                        TResolvePurpose purpose) {
  std::lock_guard<std::mutex> hold(resolver.Lock);
  std::string resolved;
  size_t begin = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    begin = 1;
  }
  while (begin <= path.size()) {
    size_t end = std::min(path.find('/', begin), path.size());
    std::string component = path.substr(begin, end - begin);
    bool last = end == path.size();
    if (component.empty() || component == "." || component == "..") {
      resolved += component;
    } else {
      TDirectoryNames& directory = NamesOf(resolver, resolved);
      std::string spelling = ExistingSpelling(directory, component);
      if (!spelling.empty()) {
        resolved += spelling;
      } else if (purpose == rpCreateDirectories) {
        TMakeResult made = resolver.MakeDirectory(resolved + component);
        if (made == mrFailed) return resolved + path.substr(begin);
        AddName(directory, component);
        resolved += component;
        // Made just now, so empty: it needs no listing.
        if (made == mrMade) resolver.Directories[resolved + "/"] = TDirectoryNames();
      } else {
        if (purpose == rpCreateFile && last) AddName(directory, component);
        resolved += component;
      }
    }
    if (last) break;
    resolved += '/';
    begin = end + 1;
  }
  return resolved;
}

void NoteDirectoryListing(TPathResolver& resolver, const std::string& directory,
                          const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(resolver.Lock);
  auto [entry, added] = resolver.Directories.try_emplace(directory);
  if (added) FillNames(entry->second, names);
}
