// Fuzzing support code, POSIX only like the test helpers that run programs.
#include "scratch.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

fs::path gRoot;  // private root; the scratch directory is gRoot/a/b/work
fs::path gPrevious;

}  // namespace

TFileSystemPtr EnterScratch() {
  gPrevious = fs::current_path();
  if (!gRoot.empty()) {
    fs::current_path(gRoot / "a" / "b" / "work");
    return NewFileSystem();
  }
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "fuzz-scratch-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    abort();
  }
  gRoot = pattern;
  fs::create_directories(gRoot / "a" / "b" / "work");
  fs::current_path(gRoot / "a" / "b" / "work");
  // Done here and not at start-up: the fuzzer's own logs and corpus files are written
  // before the first input and must not meet the cap.
  PrepareProcess();
  rlimit limit{kScratchFileSizeCap, kScratchFileSizeCap};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    perror("setrlimit");
    abort();
  }
  // The root goes when the process ends normally; after a finding it is left for a look.
  atexit([] {
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
  });
  return NewFileSystem();
}

bool WriteScratchFile(TFileSystem& fileSystem, const std::string& name, const uint8_t* data,
                      size_t size) {
  TFile file;
  return OpenOutputFile(fileSystem, name, file) && WriteBytes(file, data, size);
}

namespace {

// Stops with a report when `directory` holds anything but `expected`.
void CheckHoldsOnly(const fs::path& directory, const char* expected) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().filename() != expected) {
      fprintf(stderr, "output escaped the current directory: %s\n", entry.path().c_str());
      abort();
    }
  }
}

}  // namespace

void LeaveScratch() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", error))
    fs::remove_all(entry.path(), error);
  CheckHoldsOnly(gRoot / "a" / "b", "work");
  CheckHoldsOnly(gRoot / "a", "b");
  CheckHoldsOnly(gRoot, "a");
  fs::current_path(gPrevious);
}

std::string ReadWholeFile(TFileSystem& fileSystem, const std::string& path) {
  TFile file;
  uint64_t size;
  std::string bytes;
  if (!OpenInputFile(fileSystem, path, omRead, file) || !GetFileSize(file, size)) abort();
  bytes.resize(size);
  if (!ReadBytesAt(file, 0, bytes.data(), bytes.size())) abort();
  return bytes;
}
