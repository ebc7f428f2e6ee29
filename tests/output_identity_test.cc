// Output identities on a tree the test makes: every way of reaching one file gives one
// identity (another spelling, a linked folder, a bind mount, "." and empty components, two
// links of one file), different files give different ones, and each output is resolved to
// the spelling the file system has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

TPreparedOutput Prepared(TFileSystem& fileSystem, const std::string& path) {
  TPreparedOutput output;
  EXPECT_EQ(PrepareOutput(fileSystem, path, nullptr, output), prReady) << path;
  return output;
}

bool Touch(const std::string& path) { return std::ofstream(path).good(); }

}  // namespace

TEST(OutputIdentity, EveryWayToOneFileIsOneIdentityAndOtherFilesAreOthers) {
  TInTempDir in;
  std::error_code error;
  fs::create_directories("R/deep", error);
  fs::create_directory_symlink("R", "L", error);
  fs::create_directory("Sub", error);
  ASSERT_TRUE(Touch("Sub/File.txt") && Touch("h1") && Touch("plain"));
  fs::create_hard_link("h1", "h2", error);
  ASSERT_FALSE(error);
  const struct {
    const char* First;
    const char* Second;
    bool Same;
  } cases[] = {
      {"Sub/File.txt", "sub/FILE.TXT", true},         // another spelling of a file there
      {"New/Made.txt", "NEW/made.TXT", true},         // ... of one the run makes
      {"caf\xC3\xA9.bin", "CAF\xC3\x89.BIN", true},   // é and É are one letter
      {"L/f.txt", "R/f.txt", true},                   // a linked folder
      {"L/deep/g", "r/DEEP/g", true},
      {"./a/b", "a//b", true},                        // "." and empty components
      {"h1", "h2", true},                             // two links of one file
      {"plain", "h1", false},
      {"Sub/File.txt", "Sub/Other.txt", false},
      {"R/f.txt", "Sub/f.txt", false},
      {"\xD0\xB6", "\xD0\x96", false},                // Cyrillic letters do not fold
  };
  for (const auto& c : cases) {
    TPreparedOutput first = Prepared(*in.Files, c.First), second = Prepared(*in.Files, c.Second);
    EXPECT_EQ(first.Identity == second.Identity, c.Same) << c.First << " and " << c.Second;
  }
}

TEST(OutputIdentity, ResolvesEachOutputToTheSpellingOnDiskOrTheFirstTheRunMade) {
  TInTempDir in;
  std::error_code error;
  fs::create_directory("Data", error);
  fs::create_directory_symlink("Data", "link", error);
  ASSERT_TRUE(Touch("Data/Old.txt"));
  const struct {
    const char* Path;
    const char* Resolved;
  } cases[] = {
      {"data/old.TXT", "Data/Old.txt"},
      {"DATA/New.txt", "Data/New.txt"},
      {"link/NEW.TXT", "link/New.txt"},  // made through the folder's other name
      {"./A", "A"},
      {"a", "A"},
      {"d/B", "d/B"},
      {"d//b", "d/B"},
      {"Sound/b.wav", "Sound/b.wav"},
      {"./sound/c.wav", "Sound/c.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(Prepared(*in.Files, c.Path).Path, c.Resolved) << c.Path;
  EXPECT_TRUE(fs::is_directory("Sound") && !fs::exists("sound"));
}

TEST(OutputIdentity, BindMountedFoldersAreOne) {
  TInTempDir in;
  std::error_code error;
  fs::create_directory("a", error);
  fs::create_directory("b", error);
  std::string b = fs::absolute("b").string();
  if (std::system(("mount --bind a '" + b + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this test may not mount";
  TPreparedOutput inA = Prepared(*in.Files, "a/x.bin"), inB = Prepared(*in.Files, "b/X.BIN");
  EXPECT_EQ(inA.Identity, inB.Identity);
  EXPECT_EQ(std::system(("umount '" + b + "'").c_str()), 0);
}

TEST(OutputIdentity, TellsOfAFileStillToBeWrittenWhereAFolderWouldBeMade) {
  TInTempDir in;
  TPreparedOutput file = Prepared(*in.Files, "clash");
  TPreparedOutput below;
  auto unwritten = [&](const TOutputIdentity& identity) { return identity == file.Identity; };
  EXPECT_EQ(PrepareOutput(*in.Files, "clash/inner.txt", unwritten, below), prWait);
  EXPECT_FALSE(fs::exists("clash"));
  // Asked again once the file is written, the folder cannot be made.
  TFile written;
  ASSERT_TRUE(OpenPreparedOutput(file, written, nullptr));
  EXPECT_EQ(PrepareOutput(*in.Files, "clash/inner.txt", unwritten, below), prWait);
  EXPECT_EQ(PrepareOutput(*in.Files, "clash/inner.txt", nullptr, below), prFailed);
  // A name that names a folder makes the folder and fails.
  EXPECT_EQ(PrepareOutput(*in.Files, "dir/", nullptr, below), prFailed);
  EXPECT_TRUE(fs::is_directory("dir"));
}

TEST(OutputIdentity, OpeningRefusesALinkAtTheLastComponentAndLeavesIt) {
  TInTempDir in;
  std::error_code error;
  fs::create_directory("out", error);
  fs::create_directory("outside", error);
  ASSERT_TRUE(Touch("outside/kept"));
  fs::create_symlink("../outside/f", "out/dangling.txt", error);
  fs::create_symlink("../outside/kept", "out/file.txt", error);
  ASSERT_FALSE(error);
  for (const char* path : {"out/dangling.txt", "out/file.txt"}) {
    TFile file;
    EXPECT_FALSE(OpenPreparedOutput(Prepared(*in.Files, path), file, nullptr)) << path;
    EXPECT_TRUE(fs::is_symlink(path)) << path;
  }
  EXPECT_FALSE(fs::exists("outside/f"));
  TFile file;
  EXPECT_TRUE(OpenPreparedOutput(Prepared(*in.Files, "out/new.txt"), file, nullptr));
}
