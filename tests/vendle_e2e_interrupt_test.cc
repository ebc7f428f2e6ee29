// An interrupted run: the entries being written when SIGINT or SIGTERM comes are removed,
// nothing else is started, every entry written before stays whole, and the status is 130
// or 143. Under wine the Windows build gets the signal as wine passes it on: SIGINT as the
// console's Ctrl-C event.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "byte_writer.h"
#include "pak_writer.h"
#include "temp_dir.h"
#include "under_test.h"
#include "vendle_e2e_support.h"

namespace fs = std::filesystem;

namespace {

const size_t kEntryBytes = size_t{8} << 20;
const int kEntries = 16;

// Entry i holds kEntryBytes bytes of the value 'a' + i, compressed: a small archive whose
// entries take a while to inflate and write.
std::string LargeArchive() {
  std::vector<TPakEntry> entries;
  for (int i = 0; i < kEntries; ++i) {
    std::string content(kEntryBytes, static_cast<char>('a' + i));
    entries.push_back(PakEntry("e" + std::to_string(i) + ".bin", content, true));
    entries.back().Stored = ZlibCompress(content, 1);  // the quickest to make
  }
  return BuildPak(entries);
}

// The tool started in `directory` with `environment` (shell text) and `args`, its output
// thrown away; the shell is replaced by it, so the process is the tool's (or wine's,
// running the tool).
pid_t Start(const std::string& directory, const std::string& environment,
            const std::vector<std::string>& args) {
  std::string line = "cd '" + directory + "' && exec env " + environment + " " + VENDLE_UNDER_TEST;
  for (const std::string& arg : args) line += " '" + arg + "'";
  line += " </dev/null >/dev/null 2>&1";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The files below `directory` that process `pid` holds open, by their names there.
std::set<std::string> OpenFilesIn(pid_t pid, const std::string& directory) {
  std::set<std::string> open;
  std::error_code error;
  for (const fs::directory_entry& fd :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    fs::path target = fs::read_symlink(fd.path(), error);
    if (!error && target.parent_path() == fs::path(directory))
      open.insert(target.filename().string());
  }
  return open;
}

// True for an entry's file that holds all of its bytes.
bool IsWhole(const std::string& path, const std::string& name) {
  if (name.size() < 2 || name[0] != 'e') return false;
  int i = std::stoi(name.substr(1));
  std::error_code error;
  if (i < 0 || i >= kEntries || fs::file_size(path, error) != kEntryBytes) return false;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<char> bytes(kEntryBytes);
  bool whole = fread(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
               std::all_of(bytes.begin(), bytes.end(), [i](char c) { return c == 'a' + i; });
  fclose(file);
  return whole;
}

bool AllWhole(const std::string& directory) {
  for (const fs::directory_entry& file : fs::directory_iterator(directory))
    if (!IsWhole(file.path().string(), file.path().filename().string())) return false;
  return true;
}

// The status a shell reports for a process that ended with `status`.
int ShellStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(VendleInterrupt, RemovesTheEntriesBeingWrittenAndKeepsTheWholeOnes) {
  const std::string archive = LargeArchive();
  const struct {
    int Signal;
    const char* Threads;
    int Status;
  } cases[] = {
      {SIGINT, "1", 130},
      {SIGINT, "8", 130},
      {SIGTERM, "8", 143},
  };
  for (const auto& c : cases) {
    if (kUnderWindows && c.Signal == SIGTERM) continue;  // wine ends the program itself
    std::string label = std::string(strsignal(c.Signal)) + ", " + c.Threads + " thread(s)";
    TTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "BIG.PAK", archive));
    std::string names;
    for (int i = 0; i < kEntries; ++i) names += "e" + std::to_string(i) + ".bin\n";
    ASSERT_TRUE(WriteFileBytes(dir / "names.txt", names));
    const std::string out = dir / "out";
    fs::create_directory(out);
    pid_t pid = Start(out, std::string("VENDLE_THREADS=") + c.Threads,
                      {"../BIG.PAK", "/names=../names.txt"});
    ASSERT_GT(pid, 0);
    // Stopped now and then until one entry is whole and another one is open: the signal
    // then comes while that one is being written.
    std::set<std::string> cut;
    int status = 0;
    for (int attempt = 0; attempt < 20000 && cut.empty(); ++attempt) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      usleep(200);
      if (fs::is_empty(out)) continue;
      kill(pid, SIGSTOP);
      waitpid(pid, &status, WUNTRACED);
      std::set<std::string> open = OpenFilesIn(pid, out);
      bool oneWhole = false;
      for (const fs::directory_entry& file : fs::directory_iterator(out)) {
        std::string name = file.path().filename().string();
        std::error_code error;
        if (!open.count(name) && file.file_size(error) == kEntryBytes) oneWhole = true;
      }
      if (oneWhole) cut = open;
      if (cut.empty()) kill(pid, SIGCONT);
    }
    ASSERT_FALSE(cut.empty()) << label << ": never caught while writing an entry";
    kill(pid, c.Signal);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ShellStatus(status), c.Status) << label;
    // Under wine the files marked for deletion go when wineserver has closed the ended
    // program's handles, which may be a moment after its status.
    for (int wait = 0; kUnderWindows && wait < 300 && !AllWhole(out); ++wait) usleep(10000);
    size_t whole = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(out)) {
      std::string name = file.path().filename().string();
      EXPECT_TRUE(IsWhole(file.path().string(), name)) << label << ": " << name << " left";
      ++whole;
    }
    EXPECT_GE(whole, 1u) << label;
    EXPECT_LT(whole, static_cast<size_t>(kEntries)) << label;
    // On one thread nothing runs between the signal and the end: the entry that was being
    // written is the one removed. On several, a worker may finish its entry meanwhile, and
    // so may the one thread on Windows, whose console handler runs on a thread of its own.
    if (std::string(c.Threads) == "1" && !kUnderWindows) {
      for (const std::string& name : cut)
        EXPECT_FALSE(fs::exists(out + "/" + name)) << label << ": " << name << " was being written";
    }
  }
}
