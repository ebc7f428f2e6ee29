// The file system's floor for converting an audio stream: files of the sizes of the WAV
// files the converter must write (the workload's expected files), written into the current
// directory all at once, one thread per file, each created, written from one buffer in
// pieces of 1 MiB and closed. No reading of the stream, no decoding, no order: what the
// converter adds above this loop is its own cost.
//   wav_write_floor WAV...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: wav_write_floor WAV...\n");
    return 2;
  }
  TFileSystemPtr files = NewFileSystem();
  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    TFile input;
    uint64_t size = 0;
    if (!OpenInputFile(*files, path, omRead, input) || !GetFileSize(input, size)) return 1;
    names.push_back(path.substr(DirectoryPrefixLength(path)));
    sizes.push_back(size);
  }
  const std::vector<char> piece(1 << 20, 'w');
  std::vector<std::thread> writers;
  std::vector<char> failed(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i)
    writers.emplace_back([&, i] {
      TFile output;
      if (!OpenOutputFile(*files, names[i], output)) {
        failed[i] = 1;
        return;
      }
      for (uint64_t done = 0; done < sizes[i] && !failed[i];) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(piece.size(), sizes[i] - done));
        failed[i] = !WriteBytes(output, piece.data(), count);
        done += count;
      }
    });
  for (std::thread& writer : writers) writer.join();
  for (size_t i = 0; i < names.size(); ++i) {
    if (failed[i]) {
      fprintf(stderr, "wav_write_floor: cannot write %s\n", names[i].c_str());
      return 1;
    }
  }
  return 0;
}
