// Paths resolved the way Windows resolves them, on a file system that tells names apart by
// case: a component that exists as spelled is taken; otherwise one that differs from it
// only in case, with the spelling it already has; otherwise it stays as written, and is
// created so. The first spelling of a file or directory thus wins, and a later name of
// another spelling reaches the same file.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct TDirectoryNames;

// One name in a directory, with the names of the directory it is, once known.
struct TListedName {
  std::string Spelling;
  TDirectoryNames* Names = nullptr;  // held by the resolver
};

// The names of one directory, by upper-cased form. Of names that differ only in case, as a
// case-sensitive file system allows, the first in byte order stands for the others.
struct TDirectoryNames {
  bool Listed = false;  // holds every name: listed, or made empty by the run
  std::unordered_map<std::string, TListedName> ByUpperCase;
  std::vector<TListedName> OtherSpellings;  // the others, rare: searched one by one
};

enum TMakeResult {
  mrMade,     // a new, empty directory
  mrExisted,  // there was one already, not known to the cache
  mrFailed,
};

// One per run. Each directory is listed once at most; what the run creates through the
// resolver goes into its cache, so a directory the run made is never listed at all. Safe
// to use from several threads: every resolution holds the lock.
struct TPathResolver {
  // Fills `names` with the names in `directory` (a resolved prefix ending in "/", or ""
  // for the current directory); false when it cannot be listed.
  std::function<bool(const std::string& directory, std::vector<std::string>& names)>
      ListDirectory;
  // Makes one directory.
  std::function<TMakeResult(const std::string& directory)> MakeDirectory;

  std::mutex Lock{};
  // A tree of directories for each start a path can have: "" for a relative path, "/" for
  // an absolute one, and a prefix ending in ".", ".." or an empty component, below which
  // names are resolved afresh.
  std::unordered_map<std::string, TDirectoryNames*> Roots{};
  std::deque<TDirectoryNames> Directories{};  // every directory known, in the order met
};

enum TResolvePurpose {
  rpOpen,               // the path is opened as it resolves
  rpCreateFile,         // the last component is a file about to be created
  rpCreateDirectories,  // every component is a directory, made when missing
};

// `path` with "/" separators (a leading "/" for an absolute one), each component in its
// existing spelling. Empty components, "." and ".." are kept as they are. For
// rpCreateFile a last component that does not exist is recorded as written, so a later
// name of another spelling resolves to it; for rpCreateDirectories every missing
// component is made, and resolving stops at the first that cannot be.
std::string ResolvePath(TPathResolver& resolver, const std::string& path,
                        TResolvePurpose purpose);

// Hands the resolver a listing of `directory` made elsewhere (a directory search), so
// that it need not list it again. A directory it knows already is left as it is.
void NoteDirectoryListing(TPathResolver& resolver, const std::string& directory,
                          const std::vector<std::string>& names);
