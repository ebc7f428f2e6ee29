// The file system's floor for extracting a stored PAK archive of small entries: the
// archive read in one piece (so keep it small), then for every entry its directory made
// once, its file created, written in one write and closed. No listing, no name table, no
// per-entry read: what the extractor adds above this loop is its own cost, the rest
// belongs to the file system.
//   write_floor ARCHIVE NAMES   (NAMES: the workload's name file, one line per entry, in the
//                                order of the archive's directory)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "little_endian.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: write_floor ARCHIVE NAMES\n");
    return 2;
  }
  TFileSystemPtr files = NewFileSystem();
  TFile archive;
  uint64_t size = 0;
  if (!OpenInputFile(*files, argv[1], omRead, archive) || !GetFileSize(archive, size)) return 1;
  std::vector<unsigned char> bytes(size);
  if (!ReadBytesAt(archive, 0, bytes.data(), bytes.size()) || size < 8) return 1;
  std::ifstream names(argv[2], std::ios::binary);
  std::unordered_set<std::string> made;
  std::string name;
  const uint32_t count = LoadU32(bytes.data());
  for (uint32_t i = 0; i < count && std::getline(names, name); ++i) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    std::string path = NativePath(name);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && made.insert(path.substr(0, slash)).second)
      CreateDirectoryChain(*files, path.substr(0, slash));
    const unsigned char* entry = &bytes[8 + 16 * size_t{i}];
    TFile output;
    if (!OpenOutputFile(*files, path, output) ||
        !WriteBytes(output, &bytes[LoadU32(entry + 4)], LoadU32(entry + 8))) {
      fprintf(stderr, "write_floor: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
