#include "temp_dir.h"

#include <atomic>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         ("tools-test-" + std::to_string(seed()) + "-" +
                          std::to_string(counter++));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      Path = candidate.string();
      return;
    }
  }
}

TTempDir::~TTempDir() {
  std::error_code error;
  // Tests make read-only directories and dangling links; remove what can be removed.
  fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(Path, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(Path, error);
}

TInTempDir::TInTempDir() : Previous(fs::current_path().string()) {
  fs::current_path(Dir.Path);
}

TInTempDir::~TInTempDir() {
  std::error_code error;
  fs::current_path(Previous, error);
}
