// Resolving paths the way Windows does on a file system that tells names apart by case.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "platform/posix/path_resolver.h"

namespace {

typedef std::map<std::string, std::vector<std::string>> TNames;

// A file system in memory: directory prefix ("" for the current one, else ending in "/")
// -> its names. It counts what the resolver asks of it.
struct TFakeTree {
  TNames Names;
  std::map<std::string, int> Listings;
  std::vector<std::string> Made;
  TPathResolver Resolver;

  explicit TFakeTree(TNames names)
      : Names(std::move(names)) {
    Resolver.ListDirectory = [this](const std::string& directory,
                                    std::vector<std::string>& names) {
      ++Listings[directory];
      auto found = Names.find(directory);
      if (found == Names.end()) return false;
      names = found->second;
      return true;
    };
    Resolver.MakeDirectory = [this](const std::string& directory) {
      if (directory.rfind("readonly/", 0) == 0) return mrFailed;
      Made.push_back(directory);
      Names[directory + "/"];
      return mrMade;
    };
  }
  std::string Resolve(const std::string& path, TResolvePurpose purpose = rpOpen) {
    return ResolvePath(Resolver, path, purpose);
  }
};

TEST(PathResolver, TakesTheExactNameThenOneDifferingInCaseThenTheNameAsWritten) {
  TFakeTree tree(TNames{
      {"", {"data", "Data", "DATA.PAK", "caf\xC3\xA9.txt", "\xD0\xB6", "readonly"}},
      {"Data/", {"Sub", "x.txt"}},
      {"data/", {"y.txt"}},
      {"Data/../", {"DATA.PAK"}},
      {"/", {"Home"}},
      {"/Home/", {"User"}},
  });
  const struct {
    const char* Path;
    const char* Resolved;
  } cases[] = {
      {"data/y.txt", "data/y.txt"},               // exact, although Data exists too
      {"Data/x.txt", "Data/x.txt"},
      {"DATA/X.TXT", "Data/x.txt"},               // of Data and data, the first in byte order
      {"dAtA/sub/new.txt", "Data/Sub/new.txt"},   // a name not there stays as written
      {"data.pak", "DATA.PAK"},
      {"CAF\xC3\x89.TXT", "caf\xC3\xA9.txt"},     // É and é fold
      {"\xD0\x96", "\xD0\x96"},                   // Cyrillic letters do not
      {"missing/DATA/x", "missing/DATA/x"},       // below a missing directory, all as written
      {"/home/user/f", "/Home/User/f"},
      {"./data.pak", "DATA.PAK"},                 // "." and empty components are dropped
      {"./DATA/./x.txt", "Data/x.txt"},
      {"Data/../data.pak", "Data/../DATA.PAK"},
      {"data//y.txt", "data/y.txt"},
      {"Data/", "Data/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tree.Resolve(c.Path), c.Resolved) << c.Path;
}

TEST(PathResolver, ListsEachDirectoryOnceAtMost) {
  TFakeTree tree(TNames{{"", {"Data"}}, {"Data/", {"a.txt", "b.txt"}}});
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(tree.Resolve("data/A.TXT"), "Data/a.txt");
    EXPECT_EQ(tree.Resolve("DATA/b.txt"), "Data/b.txt");
    EXPECT_EQ(tree.Resolve("Data/c.txt"), "Data/c.txt");
  }
  EXPECT_EQ(tree.Listings, (std::map<std::string, int>{{"", 1}, {"Data/", 1}}));
}

TEST(PathResolver, LaterSpellingsReachWhatTheRunCreated) {
  TFakeTree tree(TNames{{"", {"Config.ini"}}});
  EXPECT_EQ(tree.Resolve("Sound/FX", rpCreateDirectories), "Sound/FX");
  EXPECT_EQ(tree.Made, (std::vector<std::string>{"Sound", "Sound/FX"}));
  EXPECT_EQ(tree.Resolve("SOUND/fx/door.wav", rpCreateFile), "Sound/FX/door.wav");
  EXPECT_EQ(tree.Resolve("sound/FX/DOOR.WAV", rpCreateFile), "Sound/FX/door.wav");
  EXPECT_EQ(tree.Resolve("sound/fx/Bell.wav"), "Sound/FX/Bell.wav");  // not created: not known
  EXPECT_EQ(tree.Resolve("SOUND/FX", rpCreateDirectories), "Sound/FX");
  EXPECT_EQ(tree.Made.size(), 2u);  // nothing made twice
  EXPECT_EQ(tree.Resolve("CONFIG.INI", rpCreateFile), "Config.ini");  // replaces the file
  // The directories the run made are known to be empty: only the current one was listed.
  EXPECT_EQ(tree.Listings, (std::map<std::string, int>{{"", 1}}));
}

TEST(PathResolver, StopsMakingDirectoriesAtTheFirstThatCannotBeMade) {
  TFakeTree tree(TNames{{"", {"readonly"}}, {"readonly/", {}}});
  EXPECT_EQ(tree.Resolve("READONLY/a/b", rpCreateDirectories), "readonly/a/b");
  EXPECT_TRUE(tree.Made.empty());
}

TEST(PathResolver, TakesAListingMadeElsewhere) {
  TFakeTree tree(TNames{{"", {"DATA"}}});
  NoteDirectoryListing(tree.Resolver, "DATA/", {"A.PAK"});
  EXPECT_EQ(tree.Resolve("data/a.pak"), "DATA/A.PAK");
  EXPECT_EQ(tree.Listings.count("DATA/"), 0u);
}

// Workers that create the same directory in different spellings at once make it once, and
// every one of them writes into it.
TEST(PathResolver, CreatesOneDirectoryForSpellingsResolvedAtOnce) {
  TFakeTree tree(TNames{{"", {}}});
  const std::vector<std::string> spellings = {"Data/Sub", "DATA/SUB", "data/sub", "dAtA/sUb"};
  std::vector<std::string> resolved(spellings.size() * 16);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < resolved.size(); ++i)
    workers.emplace_back([&, i] {
      resolved[i] = tree.Resolve(spellings[i % spellings.size()], rpCreateDirectories);
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(tree.Made.size(), 2u);
  EXPECT_EQ(std::set<std::string>(resolved.begin(), resolved.end()).size(), 1u);
}

}  // namespace
