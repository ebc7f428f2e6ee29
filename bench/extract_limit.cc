// The limit for extracting a PAK archive: the same entries, read, inflated and written to
// the same tree as the extractor writes them, on as many threads, with nothing kept in
// order. The folders are made first, on one thread; then every worker takes the next entry
// from one atomic index, reads its stored bytes with one positioned read, inflates them
// with the extractor's own inflater into a buffer it keeps, and creates, writes and closes
// the entry's file with one open; a stored entry is copied from the archive as the
// extractor copies it (inside the system where it can). No listing, no lines, no plan, no
// waves: what the extractor adds above this loop is the cost of giving the sequential
// run's output.
//   extract_limit ARCHIVE [NAMES]   (NAMES: a name file; entries it does not name get the
//                                    extractor's generated names, ARCHIVE_HASH.dat)
// The threads are the extractor's: VENDLE_THREADS, else the processors this process may
// use, at most the extractor's default.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "console.h"
#include "extract/inflate_entry.h"
#include "extract/pak_reader.h"
#include "names/hash_name.h"
#include "platform/platform.h"
#include "thread_count.h"

namespace {

struct TWork {
  TFile Archive;
  TDirEntries Entries;
  std::vector<std::string> Paths;  // of Entries, in their order
  std::atomic<size_t> Next{0};
  std::atomic<unsigned> Failed{0};
};

// One entry, start to end; false when any step fails.
bool Extract(TWork& work, const TDirEntry& entry, const std::string& path, TInflater& inflater,
             TBuffer& stored, TBuffer& content) {
  TPreparedOutput output;
  output.Path = path;
  output.Ready = true;
  TFile file;
  if (entry.PackedSize == 0)
    return OpenPreparedOutput(output, file, nullptr) &&
           CopyBytesAt(work.Archive, entry.Offset, entry.Size, file) == crCopied;
  return AllocateBuffer(stored, entry.PackedSize) &&
         ReadBytesAt(work.Archive, entry.Offset, stored.Data.get(), entry.PackedSize) &&
         InflateEntry(inflater, stored, entry.Size, content) == irInflated &&
         OpenPreparedOutput(output, file, nullptr) &&
         WriteBytes(file, content.Data.get(), content.Size);
}

void RunWorker(TWork& work) {
  TInflater inflater;
  TBuffer stored, content;
  for (size_t i; (i = work.Next.fetch_add(1)) < work.Entries.size();)
    if (!Extract(work, work.Entries[i], work.Paths[i], inflater, stored, content))
      work.Failed.fetch_add(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: extract_limit ARCHIVE [NAMES]\n");
    return 2;
  }
  TFileSystemPtr files = NewFileSystem();
  TWork work;
  uint32_t count = 0;
  uint64_t archiveSize = 0;
  if (!OpenInputFile(*files, argv[1], omRead, work.Archive) ||
      !ReadPakHeader(work.Archive, count) || !GetFileSize(work.Archive, archiveSize) ||
      !ReadDirectory(work.Archive, archiveSize, count, work.Entries)) {
    fprintf(stderr, "extract_limit: cannot read %s\n", argv[1]);
    return 1;
  }
  std::unordered_map<uint32_t, std::string> names;
  if (argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) names[PathHash(line)] = line;
    }
  }
  const std::string archiveName = std::string(argv[1]).substr(DirectoryPrefixLength(argv[1]));
  std::set<std::string> folders;
  for (const TDirEntry& entry : work.Entries) {
    auto name = names.find(entry.NameHash);
    std::string path = name != names.end() ? NativePath(SystemTextOfAnsi(name->second))
                                           : Format("%s_%.8X.dat", archiveName.c_str(),
                                                    entry.NameHash);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) folders.insert(path.substr(0, slash));
    work.Paths.push_back(std::move(path));
  }
  for (const std::string& folder : folders) CreateDirectoryChain(*files, folder);

  std::vector<std::thread> workers;
  for (unsigned t = ThreadCountFromEnvironment("VENDLE_THREADS"); t > 0; --t)
    workers.emplace_back(RunWorker, std::ref(work));
  for (std::thread& worker : workers) worker.join();
  if (work.Failed.load() != 0) {
    fprintf(stderr, "extract_limit: %u entries failed\n", work.Failed.load());
    return 1;
  }
  return 0;
}
