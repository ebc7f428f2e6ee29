// A fresh, empty directory for one test, removed with everything in it afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

struct TTempDir {
  std::string Path;

  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // `Path` joined with a relative name.
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};

// Everything below `dir` by relative path with "/" separators: a file's bytes, or
// "(directory)" for a directory.
std::map<std::string, std::string> ContentsOf(const TTempDir& dir);

// The relative paths below `a` and `b` that only one of them holds, or that are a file in
// one and a directory in the other, or files with other bytes; empty when the two trees
// are alike to the byte.
std::vector<std::string> DifferingPaths(const TTempDir& a, const TTempDir& b);

// Runs the calling test inside a fresh temporary directory and returns to the previous
// working directory afterwards, for code that writes into the current directory. `Files`
// is the test's own view of the file system, made once the directory is entered.
struct TInTempDir {
  TTempDir Dir;
  std::string Previous;
  TFileSystemPtr Files;

  TInTempDir();
  ~TInTempDir();
};
