// The cache is a tree of the directories resolved through so far, each holding its names
// by upper-cased form, so after the first listing each component costs one upper-casing
// and one hash lookup, however deep the path.
#include "path_resolver.h"

#include <algorithm>

#include "name_case.h"

// The name of `directory` that `component` (upper-cased: `upper`) stands for, or null.
static TListedName* FindName(TDirectoryNames& directory, const std::string& component,
                            const std::string& upper) {
  auto found = directory.ByUpperCase.find(upper);
  if (found == directory.ByUpperCase.end()) return nullptr;
  if (found->second.Spelling != component) {
    for (TListedName& other : directory.OtherSpellings)
      if (other.Spelling == component) return &other;
  }
  return &found->second;
}

static TListedName& AddName(TDirectoryNames& directory, const std::string& name,
                           std::string upper) {
  auto [entry, added] = directory.ByUpperCase.try_emplace(std::move(upper));
  if (added) {
    entry->second.Spelling = name;
    return entry->second;
  }
  directory.OtherSpellings.push_back(TListedName{name, nullptr});
  return directory.OtherSpellings.back();
}

static void FillNames(TDirectoryNames& directory, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) AddName(directory, name, UpperCaseUtf8(name));
  directory.Listed = true;
}

// Lists `prefix`, the path of `directory`, at the first request. A directory that cannot
// be listed holds nothing, so every name in it stays as written.
static void EnsureListed(TPathResolver& resolver, TDirectoryNames& directory,
                         const std::string& prefix) {
  if (directory.Listed) return;
  std::vector<std::string> names;
  if (resolver.ListDirectory(prefix, names)) FillNames(directory, std::move(names));
  directory.Listed = true;
}

static TDirectoryNames& RootAt(TPathResolver& resolver, const std::string& prefix) {
  TDirectoryNames*& root = resolver.Roots[prefix];
  if (!root) root = &resolver.Directories.emplace_back();
  return *root;
}

static TDirectoryNames& NamesBelow(TPathResolver& resolver, TListedName& name) {
  if (!name.Names) name.Names = &resolver.Directories.emplace_back();
  return *name.Names;
}

// Resolves `path`; the lock is held. For a path ending in "/" (or the empty one) `named`
// is left at the names of the directory it names, else at null. An empty component, "."
// and ".." start a tree of their own.
static std::string Resolve(TPathResolver& resolver, const std::string& path,
                           TResolvePurpose purpose, TDirectoryNames** named) {
  std::string resolved, component;
  resolved.reserve(path.size());
  size_t begin = 0;
  if (!path.empty() && path[0] == '/') {
    resolved.push_back('/');
    begin = 1;
  }
  TDirectoryNames* directory = &RootAt(resolver, resolved);
  for (;;) {
    size_t end = std::min(path.find('/', begin), path.size());
    bool last = end == path.size();
    component.assign(path, begin, end - begin);
    if (component.empty() && last) break;  // a path ending in "/" names its directory
    if (component.find_first_not_of('.') == std::string::npos && component.size() <= 2) {
      resolved += component;
      directory = &RootAt(resolver, resolved + "/");
    } else {
      EnsureListed(resolver, *directory, resolved);
      std::string upper = UpperCaseUtf8(component);
      TListedName* known = FindName(*directory, component, upper);
      if (!known && purpose == rpCreateDirectories) {
        TMakeResult made = resolver.MakeDirectory(resolved + component);
        if (made == mrFailed) return resolved + path.substr(begin);
        known = &AddName(*directory, component, std::move(upper));
        // Made just now, so empty: it needs no listing.
        if (made == mrMade) NamesBelow(resolver, *known).Listed = true;
      } else if (!known) {
        // Nothing is below a name that is not there: the rest stays as written.
        if (purpose == rpCreateFile && last) AddName(*directory, component, std::move(upper));
        *named = nullptr;
        return resolved + path.substr(begin);
      }
      resolved += known->Spelling;
      // What a path names last may be a file: its names are made only to be listed.
      if (!last || purpose == rpCreateDirectories) directory = &NamesBelow(resolver, *known);
    }
    if (last) break;
    resolved += '/';
    begin = end + 1;
  }
  *named = path.empty() || path.back() == '/' ? directory : nullptr;
  return resolved;
}

std::string ResolvePath(TPathResolver& resolver, const std::string& path,
                        TResolvePurpose purpose) {
  std::lock_guard<std::mutex> hold(resolver.Lock);
  TDirectoryNames* named;
  return Resolve(resolver, path, purpose, &named);
}

void NoteDirectoryListing(TPathResolver& resolver, const std::string& directory,
                          const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(resolver.Lock);
  TDirectoryNames* named;
  Resolve(resolver, directory, rpOpen, &named);
  if (named && !named->Listed) FillNames(*named, names);
}
