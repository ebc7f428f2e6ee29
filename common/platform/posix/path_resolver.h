// Paths resolved the way Windows resolves them, on a file system that tells names apart by
// case: a component that exists as spelled is taken; otherwise one that differs from it
// only in case, with the spelling it already has; otherwise it stays as written, and is
// created so. The first spelling of a file or directory thus wins, and a later name of
// another spelling reaches the same file.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/output_identity.h"

struct TDirectoryNames;

// One name in a directory, with the names of the directory it is, once known.
struct TListedName {
  std::string Spelling;
  TDirectoryNames* Names = nullptr;  // held by the resolver
  bool Listed = false;  // found in a listing, so there before the run; else the run made it
};

// The names of one directory, by upper-cased form. Of names that differ only in case, as a
// case-sensitive file system allows, the first in byte order stands for the others.
struct TDirectoryNames {
  bool Listed = false;  // holds every name: listed, or made empty by the run
  std::unordered_map<std::string, TListedName> ByUpperCase;
  std::vector<TListedName> OtherSpellings;  // the others, rare: searched one by one
  bool IdentityKnown = false;  // Identity holds the system's identity of the directory
  TFileIdentity Identity;
};

// An output folder as resolved once: its path as the file system has it ("" for the
// current directory, else ending in "/"), its names, and the folders on its way, each as a
// name in the one above it.
struct TOutputFolder {
  std::string Resolved;
  TDirectoryNames* Names = nullptr;
  std::shared_ptr<const std::vector<TOutputIdentity>> Chain;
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
  // The identity of the directory `directory` (as ListDirectory takes it), following links;
  // false when it is no directory.
  std::function<bool(const std::string& directory, TFileIdentity& identity)> GetIdentity{};

  std::mutex Lock{};
  // A tree of directories for each start a path can have: "" for a relative path, "/" for
  // an absolute one, and a prefix ending in ".", ".." or an empty component, below which
  // names are resolved afresh.
  std::unordered_map<std::string, TDirectoryNames*> Roots{};
  std::deque<TDirectoryNames> Directories{};  // every directory known, in the order met
  // Output folders by identity, so that a folder reached through a link, a mount or another
  // spelling shares the names the run made in it through any other.
  std::map<TFileIdentity, TDirectoryNames*> ByIdentity{};
  std::unordered_map<std::string, TOutputFolder> OutputFolders{};  // by the folder as given
};

enum TResolvePurpose {
  rpOpen,               // the path is opened as it resolves
  rpCreateFile,         // the last component is a file about to be created
  rpCreateDirectories,  // every component is a directory, made when missing
};

// `path` with "/" separators (a leading "/" for an absolute one), each component in its
// existing spelling. Empty and "." components before the last are dropped, so that every
// spelling of a path goes through one tree; ".." is kept as it is. For
// rpCreateFile a last component that does not exist is recorded as written, so a later
// name of another spelling resolves to it; for rpCreateDirectories every missing
// component is made, and resolving stops at the first that cannot be.
std::string ResolvePath(TPathResolver& resolver, const std::string& path,
                        TResolvePurpose purpose);

// Hands the resolver a listing of `directory` made elsewhere (a directory search), so
// that it need not list it again. A directory it knows already is left as it is.
void NoteDirectoryListing(TPathResolver& resolver, const std::string& directory,
                          const std::vector<std::string>& names);

enum TOutputResult {
  orReady,
  orFailed,  // a folder on the way cannot be made, or the name is no file name
  orWait,    // a folder would be made or entered where `unwritten` says a file is to come
};

// An output resolved on the thread that plans the writes, once per folder.
struct TResolvedOutput {
  std::string Path;  // as the file system has it
  TOutputIdentity Identity;
  std::shared_ptr<const std::vector<TOutputIdentity>> Folders;
  bool Existed = false;  // the file was there before the run
};

// Resolves the output `path` (relative, "/" separated; empty and "." components skipped)
// and makes every missing folder on its way. Before a folder not met before is made or
// entered, `unwritten` (when given) is asked whether a file that is still to be written
// has its identity; if so, nothing is made and orWait returned. A new last component is
// recorded as the run's, so a later name of another spelling resolves to it. A last
// component that is empty or "." fails once the folders are made.
TOutputResult ResolveOutput(TPathResolver& resolver, const std::string& path,
                            const std::function<bool(const TOutputIdentity&)>& unwritten,
                            TResolvedOutput& output);
