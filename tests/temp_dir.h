// A fresh, empty directory for one test, removed with everything in it afterwards.
#pragma once

#include <string>

struct TTempDir {
  std::string Path;

  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // `Path` joined with a relative name.
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};

// Runs the calling test inside a fresh temporary directory and returns to the previous
// working directory afterwards, for code that writes into the current directory.
struct TInTempDir {
  TTempDir Dir;
  std::string Previous;

  TInTempDir();
  ~TInTempDir();
};
