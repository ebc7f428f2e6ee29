// Entries written by worker threads: the console lines, the files, their bytes and the
// directories made are exactly those of the sequential run, for an archive whose outcome
// depends on the order of its entries (one name written several times, a file where a
// later entry needs a directory and the other way round, names in two cases) and that
// holds every kind of failing entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "pak_writer.h"
#include "temp_dir.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

std::string Content(size_t i) {
  std::string text;
  // Sizes from a few bytes to some hundred KiB, so that workers finish out of order.
  size_t lines = i % 11 == 0 ? 3000 : i % 5 * 40 + 1;
  for (size_t k = 0; k < lines; ++k)
    text += "entry " + std::to_string(i) + " line " + std::to_string(k * 7919 % 10007) + "\n";
  return text;
}

// Far more work than the entry right after it, which a worker would finish first.
std::string Slow(const std::string& what) {
  std::string text;
  for (int k = 0; k < 40000; ++k) text += what + " " + std::to_string(k * 7919 % 10007) + "\n";
  return text;
}

std::vector<TPakEntry> OrderDependentEntries(std::string& names) {
  std::vector<TPakEntry> entries;
  auto add = [&](const std::string& name, const std::string& content, bool compressed) {
    entries.push_back(PakEntry(name, content, compressed));
    names += name + "\n";
  };
  for (size_t i = 0; i < 240; ++i) {
    std::string dir = "dir" + std::to_string(i % 7) + "/sub" + std::to_string(i % 3) + "/";
    add(dir + "file" + std::to_string(i) + ".txt", Content(i), i % 2 == 0);
    // Pairs whose outcome depends on their order, the slow one first.
    if (i % 40 == 5) {
      add("same.txt", Slow("overwritten"), true);
      add("same.txt", "version " + std::to_string(i), false);
    }
    if (i == 60) {
      add("clash", Slow("a file where the next entry wants a directory"), true);
      add("clash/inner.txt", "cannot be written", false);
    }
    if (i == 90) {
      add("deep/x/y.txt", Slow("makes deep/x"), true);
      add("deep/x", "cannot be a file", false);
    }
    if (i == 120) {
      add("Case/Name.txt", Slow("first spelling"), true);
      add("CASE/NAME.TXT", "second spelling", false);
    }
    if (i == 150) add("../outside.txt", "unsafe", false);
  }
  TPakEntry damaged = PakEntry("damaged.bin", Content(3), true);
  damaged.Stored = ZlibCompress(Content(3)).substr(0, 60);
  entries.insert(entries.begin() + 100, damaged);
  names += "damaged.bin\n";
  TPakEntry pastEnd = PakEntry("past/end.bin", "never read", false);
  pastEnd.Offset = 0x7FFFFFF0;
  entries.insert(entries.begin() + 30, pastEnd);
  names += "past/end.bin\n";
  entries.insert(entries.begin() + 200, PakEntry("not in the name file", "generated", true));
  return entries;
}

// Runs Vendle on 2, 8 and 16 threads, `rounds` times each, each in a fresh directory that
// `prepare` fills (and `finish`, when given, undoes before it goes), and expects the lines
// and the tree of the sequential run.
// `limit`, when given, goes before the tool as shell text (prlimit ...).
void ExpectWorkersMatchTheSequentialRun(
    const std::function<bool(const TTempDir&)>& prepare, const std::vector<std::string>& args,
    const TTempDir& sequentialDir, const std::vector<std::string>& sequential, int rounds = 1,
    const std::function<void(const TTempDir&)>& finish = nullptr, const std::string& limit = "") {
  for (int round = 0; round < rounds; ++round) {
    for (const char* threads : {"2", "8", "16"}) {
      TTempDir dir;
      ASSERT_TRUE(prepare(dir));
      EXPECT_EQ(RunVendle(dir.Path, args, std::string("VENDLE_THREADS=") + threads + " " + limit),
                sequential)
          << threads << " threads, round " << round;
      EXPECT_EQ(DifferingPaths(dir, sequentialDir), std::vector<std::string>{})
          << threads << " threads, round " << round;
      if (finish) finish(dir);
    }
  }
}

// Content that takes a worker far longer than a small entry after it.
std::string Large(const std::string& what) {
  std::string text;
  while (text.size() < 3000000) text += what + " " + std::to_string(text.size()) + "\n";
  return text;
}

}  // namespace

TEST(VendleThreads, WorkersGiveTheSequentialRunsOutputAndFiles) {
  std::string names;
  std::string archive = BuildPak(OrderDependentEntries(names));
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};

  auto prepare = [&](const TTempDir& dir) {
    return WriteFileBytes(dir / "DATA.PAK", archive) && WriteFileBytes(dir / "names.txt", names);
  };

  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  // The archive holds what it is meant to: every failure of an entry shows.
  for (const char* message : {"    unsafe output name", "    read error", "    decompression error",
                              "    error opening output file"})
    EXPECT_NE(std::find(sequential.begin(), sequential.end(), message), sequential.end())
        << message;

  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential);
}

TEST(VendleThreads, WorkersListWhatTheSequentialRunLists) {
  std::string names;
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "DATA.PAK", BuildPak(OrderDependentEntries(names))));
  ASSERT_TRUE(WriteFileBytes(dir / "names.txt", names));
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt", "/list"};
  std::vector<std::string> sequential = RunVendle(dir.Path, args, "VENDLE_THREADS=1");
  EXPECT_EQ(RunVendle(dir.Path, args, "VENDLE_THREADS=8"), sequential);
  EXPECT_EQ(TreeOf(dir), (std::vector<std::string>{"DATA.PAK", "names.txt"}));
}

namespace {

// An output folder in which two names lead to one file: "L" is a symbolic link to the
// folder "R", and "h1" and "h2" are one file of two names.
bool MakeAliasedOutputs(const TTempDir& dir) {
  std::error_code error;
  if (!std::filesystem::create_directory(dir / "R", error)) return false;
  std::filesystem::create_directory_symlink("R", dir / "L", error);
  if (error || !WriteFileBytes(dir / "h1", "")) return false;
  std::filesystem::create_hard_link(dir / "h1", dir / "h2", error);
  return !error;
}

}  // namespace

TEST(VendleThreads, EntriesOfNamesThatReachOneFileAreWrittenInDirectoryOrder) {
  if (kUnderWindows)
    GTEST_SKIP() << "POSIX links, which wine need not show the Windows build as links";
  // Each name of a pair in turn, the earlier entries the larger ones, which workers would
  // finish last; each too large to share a worker's job with the next.
  const std::vector<std::string> aliases = {"L/f.txt", "R/f.txt", "h1", "h2"};
  std::vector<TPakEntry> entries;
  std::string names;
  for (const std::string& name : aliases) names += name + "\n";
  for (size_t i = 0; i < 48; ++i) {
    std::string content;
    while (content.size() < 300000 + (48 - i) * 20000)
      content += "entry " + std::to_string(i) + " line " + std::to_string(content.size()) + "\n";
    entries.push_back(PakEntry(aliases[i % 4], content, true));
  }
  std::string archive = BuildPak(entries);
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};

  auto prepare = [&](const TTempDir& dir) {
    return MakeAliasedOutputs(dir) && WriteFileBytes(dir / "DATA.PAK", archive) &&
           WriteFileBytes(dir / "names.txt", names);
  };

  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  std::map<std::string, std::string> written = ContentsOf(sequentialDir);
  // The last entry of each pair wins.
  EXPECT_EQ(written["R/f.txt"], entries[45].Content);
  EXPECT_EQ(written["h1"], entries[47].Content);
  EXPECT_EQ(written["h2"], entries[47].Content);

  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential);
}

TEST(VendleThreads, ANamedAndAGeneratedNameOfOneFileAreWrittenInDirectoryOrder) {
  // The archive's found name is not ASCII: the name-file line "É.PAK_0000ABCD.dat"
  // (Windows-1252) and the generated name "é.pak_0000ABCD.dat" name one file where names
  // match regardless of case, and the later entry must win.
  const std::string archiveName = "\xC3\xA9.pak";
  const std::string line = "\xC9.PAK_0000ABCD.dat";
  TPakEntry named = PakEntry(line, Large("named, first"), true);
  TPakEntry generated = PakEntry("", "generated, second", false);
  generated.NameHash = 0x0000ABCD;
  std::string archive = BuildPak({named, generated});
  std::vector<std::string> args = {archiveName, "/names=names.txt"};
  auto prepare = [&](const TTempDir& dir) {
    return WriteFileBytes(dir / archiveName, archive) && WriteFileBytes(dir / "names.txt", line);
  };
  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  std::map<std::string, std::string> written = ContentsOf(sequentialDir);
  EXPECT_EQ(written["\xC3\x89.PAK_0000ABCD.dat"], "generated, second");
  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential, 20);
}

TEST(VendleThreads, EntriesInTwoFoldersJoinedByABindMountAreWrittenInDirectoryOrder) {
  if (kUnderWindows) GTEST_SKIP() << "a POSIX bind mount";
  std::string archive = BuildPak(
      {PakEntry("a/x.bin", Large("through a, first"), true), PakEntry("b/x.bin", "through b", false)});
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};
  auto prepare = [&](const TTempDir& dir) {
    std::error_code error;
    fs::create_directory(dir / "a", error);
    fs::create_directory(dir / "b", error);
    return WriteFileBytes(dir / "DATA.PAK", archive) &&
           WriteFileBytes(dir / "names.txt", "a/x.bin\nb/x.bin\n") &&
           std::system(("mount --bind '" + dir / "a" + "' '" + dir / "b" + "' 2>/dev/null").c_str()) == 0;
  };
  auto finish = [](const TTempDir& dir) { (void)std::system(("umount '" + dir / "b" + "'").c_str()); };
  TTempDir sequentialDir;
  if (!prepare(sequentialDir)) GTEST_SKIP() << "this test may not mount";
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  EXPECT_EQ(ContentsOf(sequentialDir)["a/x.bin"], "through b");
  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential, 20, finish);
  finish(sequentialDir);
}

TEST(VendleThreads, ANameOfThousandsOfComponentsGivesTheSequentialOutcome) {
  // Deeper than any path the system takes, below "d", which is a file: the run must not
  // overflow its stack on the way to finding that the folder cannot be made.
  std::string deep;
  for (int i = 0; i < 40000; ++i) deep += "d/";
  std::string names = deep + "f\n";
  std::vector<TPakEntry> entries = {PakEntry(deep + "f", "too deep", false)};
  for (int i = 0; i < 20; ++i) {
    std::string name = "x/" + std::to_string(i) + ".txt";
    entries.push_back(PakEntry(name, "entry " + std::to_string(i), i % 2 == 0));
    names += name + "\n";
  }
  std::string archive = BuildPak(entries);
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};
  auto prepare = [&](const TTempDir& dir) {
    return WriteFileBytes(dir / "DATA.PAK", archive) && WriteFileBytes(dir / "names.txt", names) &&
           WriteFileBytes(dir / "d", "a file");
  };
  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  ASSERT_GE(sequential.size(), 3u);
  EXPECT_EQ(sequential[2], "    error opening output file");
  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential, 3);
}

TEST(VendleThreads, EntriesBelowASymlinkedFolderGiveTheSequentialOutcome) {
  if (kUnderWindows) GTEST_SKIP() << "POSIX links, which wine need not show the Windows build as links";
  // Many small entries below "data", a link to the folder "real", among them names of one
  // file through the link and through the folder.
  std::vector<TPakEntry> entries;
  std::string names;
  for (int i = 0; i < 2000; ++i) {
    std::string name = (i % 100 == 7 ? "real/" : "data/") + std::to_string(i % 1500) + ".txt";
    entries.push_back(PakEntry(name, "entry " + std::to_string(i) + "\n", i % 3 == 0));
    names += name + "\n";
  }
  std::string archive = BuildPak(entries);
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};
  auto prepare = [&](const TTempDir& dir) {
    std::error_code error;
    fs::create_directory(dir / "real", error);
    fs::create_directory_symlink("real", dir / "data", error);
    return !error && WriteFileBytes(dir / "DATA.PAK", archive) &&
           WriteFileBytes(dir / "names.txt", names);
  };
  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential, 3);
}

// Each worker holds one output open, the main thread the archive and a directory it lists:
// a limit on open files too low for the threads makes fewer of them, and no entry fails
// to open its file.
TEST(VendleThreads, ALowOpenFileLimitLeavesEveryEntryWritable) {
  if (kUnderWindows) GTEST_SKIP() << "needs prlimit";
  if (kUnderMemcheck) GTEST_SKIP() << "memcheck keeps descriptors below the limit for itself";
  std::vector<TPakEntry> entries;
  std::string names;
  for (int i = 0; i < 300; ++i) {
    // Sizes up to some hundred KiB, so that workers hold outputs open side by side.
    std::string name = "d" + std::to_string(i % 4) + "/" + std::to_string(i) + ".txt";
    entries.push_back(PakEntry(name, Content(i), i % 2 == 0));
    names += name + "\n";
  }
  std::string archive = BuildPak(entries);
  std::vector<std::string> args = {"DATA.PAK", "/names=names.txt"};
  auto prepare = [&](const TTempDir& dir) {
    return WriteFileBytes(dir / "DATA.PAK", archive) && WriteFileBytes(dir / "names.txt", names);
  };
  TTempDir sequentialDir;
  ASSERT_TRUE(prepare(sequentialDir));
  std::vector<std::string> sequential = RunVendle(sequentialDir.Path, args, "VENDLE_THREADS=1");
  ASSERT_EQ(sequential.size(), 301u);  // the archive and every entry, no message
  // 24 leaves room for 16 threads; 8, after the console and the archive, for two or one.
  // prlimit sets the limit for the tool alone, after the shell has made its redirections.
  for (const char* limit : {"prlimit --nofile=24", "prlimit --nofile=8"}) {
    SCOPED_TRACE(limit);
    ExpectWorkersMatchTheSequentialRun(prepare, args, sequentialDir, sequential, 2, nullptr,
                                       limit);
  }
}
