// The library's limit for the compressed benchmark: every zlib entry of a PAK archive
// read with one positioned read, inflated by zlib straight into one buffer of its Size
// bytes (not zero-filled first) and handed to one write into a sink (/dev/null by
// default, through stdio: the tools' own output function takes regular files only). No
// names, no directories, no files: what is left of the extractor's time above this loop is
// its own overhead.
//   raw_inflate ARCHIVE [SINK]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "little_endian.h"
#include "platform/platform.h"

namespace {

bool Inflate(const unsigned char* stored, uint32_t storedSize, char* content, uint32_t size) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(stored);
  stream.avail_in = storedSize;
  stream.next_out = reinterpret_cast<unsigned char*>(content);
  stream.avail_out = size;
  int status = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return status == Z_STREAM_END && stream.total_out == size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: raw_inflate ARCHIVE [SINK]\n");
    return 2;
  }
  TFileSystemPtr files = NewFileSystem();
  TFile archive;
  unsigned char header[8];
  std::unique_ptr<FILE, int (*)(FILE*)> sink(fopen(argc == 3 ? argv[2] : "/dev/null", "wb"),
                                             fclose);
  if (!OpenInputFile(*files, argv[1], omRead, archive) || !sink || !ReadBytesAt(archive, 0, header, 8)) {
    fprintf(stderr, "raw_inflate: cannot open %s\n", argv[1]);
    return 1;
  }
  uint32_t count = LoadU32(header);
  std::vector<unsigned char> directory(size_t{count} * 16);
  if (!ReadBytesAt(archive, 8, directory.data(), directory.size())) return 1;

  std::vector<unsigned char> stored;
  unsigned inflated = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = &directory[size_t{i} * 16];
    uint32_t offset = LoadU32(entry + 4), size = LoadU32(entry + 8);
    uint32_t packed = LoadU32(entry + 12);
    if (packed == 0) continue;
    if (stored.size() < packed) stored.resize(packed);
    std::unique_ptr<char[]> content(new char[size]);
    if (!ReadBytesAt(archive, offset, stored.data(), packed) ||
        !Inflate(stored.data(), packed, content.get(), size) ||
        fwrite(content.get(), 1, size, sink.get()) != size) {
      fprintf(stderr, "raw_inflate: entry %u failed\n", i);
      return 1;
    }
    ++inflated;
  }
  printf("%u entries inflated\n", inflated);
  return 0;
}
