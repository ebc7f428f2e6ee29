// The cache is a tree of the directories resolved through so far, each holding its names
// by upper-cased form, so after the first listing each component costs one upper-casing
// and one hash lookup, however deep the path.
#include "platform/posix/path_resolver.h"

#include <algorithm>

#include "platform/posix/name_case.h"

namespace {

// The name of `directory` that `component` (upper-cased: `upper`) stands for, or null.
TListedName* FindName(TDirectoryNames& directory, const std::string& component,
                     const std::string& upper) {
  auto found = directory.ByUpperCase.find(upper);
  if (found == directory.ByUpperCase.end()) return nullptr;
  if (found->second.Spelling != component) {
    for (TListedName& other : directory.OtherSpellings)
      if (other.Spelling == component) return &other;
  }
  return &found->second;
}

TListedName& AddName(TDirectoryNames& directory, const std::string& name,
                    std::string upper) {
  auto [entry, added] = directory.ByUpperCase.try_emplace(std::move(upper));
  if (added) {
    entry->second.Spelling = name;
    return entry->second;
  }
  directory.OtherSpellings.push_back(TListedName{name, nullptr});
  return directory.OtherSpellings.back();
}

void FillNames(TDirectoryNames& directory, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) AddName(directory, name, UpperCaseUtf8(name)).Listed = true;
  directory.Listed = true;
}

// Lists `prefix`, the path of `directory`, at the first request. A directory that cannot
// be listed holds nothing, so every name in it stays as written.
void EnsureListed(TPathResolver& resolver, TDirectoryNames& directory,
                  const std::string& prefix) {
  if (directory.Listed) return;
  std::vector<std::string> names;
  if (resolver.ListDirectory(prefix, names)) FillNames(directory, std::move(names));
  directory.Listed = true;
}

TDirectoryNames& RootAt(TPathResolver& resolver, const std::string& prefix) {
  TDirectoryNames*& root = resolver.Roots[prefix];
  if (!root) root = &resolver.Directories.emplace_back();
  return *root;
}

TDirectoryNames& NamesBelow(TPathResolver& resolver, TListedName& name) {
  if (!name.Names) name.Names = &resolver.Directories.emplace_back();
  return *name.Names;
}

// Resolves `path`; the lock is held. For a path ending in "/" (or the empty one) `named`
// is left at the names of the directory it names, else at null. An empty component, "."
// and ".." start a tree of their own.
std::string Resolve(TPathResolver& resolver, const std::string& path,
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
    if (!last && (component.empty() || component == ".")) {
      begin = end + 1;  // "a//b" and "a/./b" are "a/b"
      continue;
    }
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

}  // namespace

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

namespace {

// The identity of `directory`, the names of the directory `prefix`, made known once; a
// directory met before under another path (a link, a mount, another spelling) gives back
// the names known there. False when `prefix` is no directory.
bool KnowIdentity(TPathResolver& resolver, TDirectoryNames*& directory,
                  const std::string& prefix) {
  if (directory->IdentityKnown) return true;
  TFileIdentity identity;
  if (!resolver.GetIdentity(prefix, identity)) return false;
  auto [known, added] = resolver.ByIdentity.try_emplace(identity, directory);
  if (!added && known->second->IdentityKnown) {
    directory = known->second;
    return true;
  }
  known->second = directory;
  directory->Identity = identity;
  directory->IdentityKnown = true;
  return true;
}

// Walks `folder` from the current directory, making what is missing. The lock is held.
TOutputResult WalkOutputFolder(TPathResolver& resolver, const std::string& folder,
                               const std::function<bool(const TOutputIdentity&)>& unwritten,
                               TOutputFolder& out) {
  std::string resolved, component;
  TDirectoryNames* directory = &RootAt(resolver, resolved);
  if (!KnowIdentity(resolver, directory, resolved)) return orFailed;
  auto chain = std::make_shared<std::vector<TOutputIdentity>>();
  for (size_t begin = 0; begin < folder.size();) {
    size_t end = std::min(folder.find('/', begin), folder.size());
    component.assign(folder, begin, end - begin);
    begin = end + 1;
    if (component.empty() || component == ".") continue;
    EnsureListed(resolver, *directory, resolved);
    TOutputIdentity here{directory->Identity, UpperCaseUtf8(component)};
    if (unwritten && unwritten(here)) return orWait;
    TListedName* known = FindName(*directory, component, here.Name);
    if (!known) {
      TMakeResult made = resolver.MakeDirectory(resolved + component);
      if (made == mrFailed) return orFailed;
      known = &AddName(*directory, component, here.Name);
      if (made == mrMade) NamesBelow(resolver, *known).Listed = true;
    }
    std::string path = resolved + known->Spelling;
    TDirectoryNames* below = &NamesBelow(resolver, *known);
    // A name the run recorded for a file that was never made can still become a folder.
    if (!KnowIdentity(resolver, below, path) &&
        (resolver.MakeDirectory(path) == mrFailed || !KnowIdentity(resolver, below, path)))
      return orFailed;
    known->Names = below;
    directory = below;
    resolved = std::move(path);
    resolved += '/';
    chain->push_back(std::move(here));
  }
  out = {std::move(resolved), directory, std::move(chain)};
  return orReady;
}

}  // namespace

TOutputResult ResolveOutput(TPathResolver& resolver, const std::string& path,
                            const std::function<bool(const TOutputIdentity&)>& unwritten,
                            TResolvedOutput& output) {
  std::lock_guard<std::mutex> hold(resolver.Lock);
  size_t slash = path.rfind('/');
  std::string folderPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto cached = resolver.OutputFolders.find(folderPath);
  if (cached == resolver.OutputFolders.end()) {
    TOutputFolder folder;
    TOutputResult walked = WalkOutputFolder(resolver, folderPath, unwritten, folder);
    if (walked != orReady) return walked;
    cached = resolver.OutputFolders.emplace(std::move(folderPath), std::move(folder)).first;
  }
  const TOutputFolder& folder = cached->second;
  if (name.empty() || name == ".") return orFailed;  // the folder itself
  EnsureListed(resolver, *folder.Names, folder.Resolved);
  std::string upper = UpperCaseUtf8(name);
  // One look at the folder's names: a name not there yet is recorded as the run's at once.
  auto [entry, added] = folder.Names->ByUpperCase.try_emplace(upper);
  const TListedName* known = nullptr;
  if (added) {
    entry->second.Spelling = name;
  } else {
    known = FindName(*folder.Names, name, upper);
  }
  output.Existed = known != nullptr && known->Listed;
  output.Path.reserve(folder.Resolved.size() + name.size());
  output.Path = folder.Resolved;
  output.Path += known ? known->Spelling : name;
  output.Identity = {folder.Names->Identity, std::move(upper)};
  output.Folders = folder.Chain;
  return orReady;
}
