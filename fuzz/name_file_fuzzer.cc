// Any bytes as a name file: the line reader, the hash and the name table.
//   - The reader gives the lines that a plain reading of the rules over the whole input
//     gives, whatever the chunk size, so no rule (CR LF, stray CR, 0x1A at the start of or
//     inside a line) and no decoding of UTF-16 or UTF-8 depends on where a chunk ends.
//   - The table holds, for every hash, the last line with that hash.
//   - Every line taken as an output name either is refused or becomes a relative path
//     with "/" separators, no ".." component and no NUL byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "names/hash_name.h"
#include "little_endian.h"
#include "names/name_file.h"
#include "names/name_table.h"
#include "extract/output_name.h"
#include "platform/platform.h"
#include "scratch.h"

namespace {

// The rules, read over the whole decoded text at once: lines end at LF, every CR is
// dropped, a 0x1A starting a line ends the file, one inside a line ends it and skips the
// rest of it (a second 0x1A in that rest ends the file), and a final line end starts no new
// line.
std::vector<std::string> ExpectedTextLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < size && data[i] != 0x1A) {
    std::string line;
    while (i < size && data[i] != '\n' && data[i] != 0x1A) {
      if (data[i] != '\r') line += static_cast<char>(data[i]);
      ++i;
    }
    lines.push_back(line);
    if (i == size) break;
    if (data[i++] == '\n') continue;
    while (i < size && data[i] != '\n' && data[i] != 0x1A) ++i;
    if (i == size || data[i] == 0x1A) break;
    ++i;
  }
  return lines;
}

// The text decoded in one piece, its lines, and those of a Unicode file in Windows-1252
// where they have that form.
std::vector<std::string> ExpectedLines(const uint8_t* data, size_t size,
                                       const TNameFileFormat& format) {
  std::string text(reinterpret_cast<const char*>(data) + format.MarkSize,
                   size - format.MarkSize);
  if (format.Encoding == teUtf16Le || format.Encoding == teUtf16Be) {
    TUtf16Decoder decoder;
    decoder.BigEndian = format.Encoding == teUtf16Be;
    std::string utf8;
    DecodeUtf16(decoder, text.data(), text.size(), utf8);
    FinishUtf16(decoder, utf8);
    text = utf8;
  }
  std::vector<std::string> lines =
      ExpectedTextLines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (format.Encoding == teAnsi) return lines;
  std::vector<std::string> converted;
  for (const std::string& line : lines) {
    std::string ansi;
    if (Windows1252OfUtf8(line, ansi)) converted.push_back(ansi);
  }
  return converted;
}

void CheckOutputPath(const std::string& name) {
  std::string path;
  if (!MakeOutputPath(name, noLookedUp, path)) return;
  bool safe = (path.empty() || path[0] != '/') && path.find('\\') == std::string::npos &&
              path.find('\0') == std::string::npos;
  // No component climbs out, and none keeps a trailing dot or space that Windows would drop.
  for (size_t begin = 0; safe && begin <= path.size();) {
    size_t end = std::min(path.find('/', begin), path.size());
    std::string component = path.substr(begin, end - begin);
    safe = component != ".." && (component.empty() || component == "." ||
                                 (component.back() != '.' && component.back() != ' '));
    begin = end + 1;
  }
  if (!safe) {
    fprintf(stderr, "output name accepted as an unsafe path: %s\n", path.c_str());
    abort();
  }
}

TNameFileFormat FormatOfFile(TFileSystem& fileSystem) {
  TFile file;
  TNameFileFormat format;
  if (!OpenInputFile(fileSystem, "names.txt", omRead, file) || !DetectNameFileFormat(file, format)) abort();
  return format;
}

std::vector<std::string> ReadAllLines(TFileSystem& fileSystem,
                                      const TNameFileFormat& format, size_t chunkSize) {
  TFile file;
  std::vector<std::string> lines;
  if (!OpenInputFile(fileSystem, "names.txt", omRead, file)) abort();
  TNameFileReader reader;
  StartNameFileReader(reader, file, format, chunkSize);
  std::string line;
  while (ReadNameLine(reader, line)) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFileSystemPtr files = EnterScratch();
  if (!WriteScratchFile(*files, "names.txt", data, size)) abort();

  TNameFileFormat format = FormatOfFile(*files);
  std::vector<std::string> lines = ExpectedLines(data, size, format);
  size_t smallChunk = size > 0 ? 1 + data[0] % 7 : 1;
  for (size_t chunkSize : {size_t{65536}, smallChunk}) {
    if (ReadAllLines(*files, format, chunkSize) != lines) {
      fprintf(stderr, "the reader with chunks of %zu bytes gives other lines\n", chunkSize);
      abort();
    }
  }

  TNameTable table;
  if (!LoadNameFile(*files, "names.txt", table)) abort();
  std::map<uint32_t, std::string> expected;
  for (const std::string& line : lines) {
    expected[HashName(NormaliseName(line))] = line;
    CheckOutputPath(line);
  }
  for (const auto& [hash, line] : expected) {
    if (LookupName(table, hash) != line) {
      fprintf(stderr, "hash %08X: the table does not hold the last line with it\n", hash);
      abort();
    }
  }
  // Hashes no line has, taken from the input itself.
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    uint32_t hash = LoadU32(data + i);
    if (expected.count(hash) == 0 && !LookupName(table, hash).empty()) abort();
  }
  LeaveScratch();
  return 0;
}
