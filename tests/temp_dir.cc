/*
 * Gives a test a directory of its own, and compares two such trees by reading each whole into a
 * sorted map. TInTempDir also moves the working directory, which belongs to the whole process, so
 * tests using it cannot overlap in threads. Its destructor body moves back out before the member
 * Dir is destroyed and deletes the tree.
 */
#include "temp_dir.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/platform.h"

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() /
                         ("tools-test-" + std::to_string(seed()) + "-" +
                          std::to_string(counter++));
    std::error_code error;
    // False when the name is already taken, so an existing directory is never adopted and the loop
    // draws another name.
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
    // The iterator enters a directory only on the next increment, so its permissions are opened
    // first. is_directory follows links; the symlink test keeps a link's target from being
    // changed.
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(Path, error);
}

// The code under test resolves relative names in the current directory, which moves
// here: its view of the file system starts here, knowing nothing of the old one.
TInTempDir::TInTempDir() : Previous(fs::current_path().string()) {
  fs::current_path(Dir.Path);
  Files = NewFileSystem();
}

TInTempDir::~TInTempDir() {
  Files.reset();
  std::error_code error;
  fs::current_path(Previous, error);
}

std::map<std::string, std::string> ContentsOf(const TTempDir& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path)) {
    std::string relative = fs::relative(entry.path(), dir.Path).generic_string();
    if (entry.is_directory()) {
      contents[relative] = "(directory)";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      contents[relative].assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  return contents;
}

std::vector<std::string> DifferingPaths(const TTempDir& a, const TTempDir& b) {
  std::map<std::string, std::string> inA = ContentsOf(a), inB = ContentsOf(b);
  std::vector<std::string> differing;
  for (const auto& [path, content] : inA) {
    auto other = inB.find(path);
    if (other == inB.end() || other->second != content) differing.push_back(path);
  }
  // Shared paths were compared above, so only those missing from a are added, after a's own in
  // sorted order.
  for (const auto& [path, content] : inB)
    if (!inA.count(path)) differing.push_back(path);
  return differing;
}
