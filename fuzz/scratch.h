// The place where a fuzz target lets a tool write: a fresh directory, nested three levels
// below a private root so that an output escaping it by a relative path is seen. It is the
// current directory while one input runs, and emptied after it; between inputs the
// fuzzer's own current directory is back, for its relative corpus and artifact paths. Every file the process
// writes is capped in size, so an input that announces gigabytes costs a failed write,
// not a full disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// Enough for every legitimate output of a small input; a claimed 4 GiB track stops here.
constexpr uint64_t kScratchFileSizeCap = 1 << 20;

// Makes the scratch directory (once per process) and enters it, and returns the view of the
// file system for this input: each input is a run of its own in the emptied directory. The
// first call also caps the size of every file written from then on and makes a write past
// the cap fail instead of ending the process.
TFileSystemPtr EnterScratch();

// Writes `size` bytes as the file `name` in the scratch directory; false when it cannot.
bool WriteScratchFile(TFileSystem& fileSystem, const std::string& name, const uint8_t* data,
                      size_t size);

// The whole content of the file at `path`; stops the process when it cannot be read, since
// a target only reads back what it wrote itself.
std::string ReadWholeFile(TFileSystem& fileSystem, const std::string& path);

// Removes everything in the scratch directory and goes back to the previous current
// directory. Stops the process with a report when anything was written outside the
// scratch directory (next to it or above it, below the private root).
void LeaveScratch();
