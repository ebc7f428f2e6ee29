// One pass over the bytes with a class table finds the single-byte runs; UTF-16LE runs are
// found from their zero high bytes, so data without NUL bytes costs one memchr for them.
#include "path_strings.h"

#include <cstring>

#include "hash_index.h"
#include "hash_name.h"

namespace {

enum : uint8_t {
  kPathByte = 1,   // stands in a path
  kMark = 2,       // "." or a separator: what makes a run path-like
  kSeparator = 4,  // "/" or "\"
  kSpace = 8,
};

struct TClassTable {
  uint8_t Of[256];
};

TClassTable MakeClassTable() {
  TClassTable table{};
  for (int b = 0x20; b < 0x100; ++b) table.Of[b] = kPathByte;
  // DEL and the five codes Windows-1252 leaves undefined are not printable.
  for (int b : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) table.Of[b] = 0;
  for (unsigned char c : std::string("\"'=,;()[]{}<>*?|")) table.Of[c] = 0;
  table.Of[static_cast<unsigned char>('.')] |= kMark;
  table.Of[static_cast<unsigned char>('/')] |= kMark | kSeparator;
  table.Of[static_cast<unsigned char>('\\')] |= kMark | kSeparator;
  table.Of[static_cast<unsigned char>(' ')] |= kSpace;
  return table;
}

const TClassTable kClasses = MakeClassTable();

uint8_t ClassOf(char c) { return kClasses.Of[static_cast<unsigned char>(c)]; }

// The Windows-1252 byte of a UTF-16 code unit, or 0 when the character is not in that set.
// Windows-1252 is Latin-1 but for 0x80..0x9F, where it holds these characters instead.
unsigned char Windows1252Of(uint16_t unit) {
  static const uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (unit < 0x100) return unit >= 0x80 && unit < 0xA0 ? 0 : static_cast<unsigned char>(unit);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == unit) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

struct TScan {
  std::vector<TPathString> Found;
  THashIndex Seen;
  size_t Bytes = 0;
  size_t MaxBytes;
};

bool IsPathLike(const std::string& text, size_t begin, size_t end) {
  if (end - begin < kMinPathString || end - begin > kMaxPathString) return false;
  for (size_t i = begin; i < end; ++i)
    if (ClassOf(text[i]) & kMark) return true;
  return false;
}

void Add(TScan& scan, const std::string& text, size_t begin, size_t end) {
  if (!IsPathLike(text, begin, end) || scan.Bytes >= scan.MaxBytes) return;
  std::string candidate = text.substr(begin, end - begin);
  uint32_t hash = PathHash(candidate);
  if (!InsertHash(scan.Seen, hash, 0)) return;
  scan.Bytes += candidate.size();
  scan.Found.push_back({std::move(candidate), hash});
}

// A piece and each of its tails after a separator.
void AddWithTails(TScan& scan, const std::string& text, size_t begin, size_t end) {
  if (end - begin > kMaxPathString) return;
  Add(scan, text, begin, end);
  for (size_t i = begin; i < end; ++i)
    if (ClassOf(text[i]) & kSeparator) Add(scan, text, i + 1, end);
}

// A run of path bytes, already free of the characters that cut it.
void AddRun(TScan& scan, const std::string& run, uint8_t classes) {
  if (!(classes & kMark)) return;
  AddWithTails(scan, run, 0, run.size());
  if (!(classes & kSpace)) return;
  for (size_t begin = 0; begin < run.size();) {
    size_t end = run.find(' ', begin);
    if (end == std::string::npos) end = run.size();
    if (begin != 0 || end != run.size()) AddWithTails(scan, run, begin, end);
    begin = end + 1;
  }
}

void ScanSingleBytes(TScan& scan, const char* data, size_t size) {
  std::string run;
  for (size_t i = 0; i < size;) {
    if (!(ClassOf(data[i]) & kPathByte)) {
      ++i;
      continue;
    }
    size_t begin = i;
    uint8_t classes = 0;
    for (; i < size && (ClassOf(data[i]) & kPathByte); ++i) classes |= ClassOf(data[i]);
    if (i - begin >= kMinPathString && (classes & kMark)) {
      run.assign(data + begin, i - begin);
      AddRun(scan, run, classes);
    }
  }
}

// The path byte of the UTF-16LE unit at `at`, or 0.
unsigned char UnitByte(const char* data, size_t at) {
  uint16_t unit = static_cast<uint16_t>(static_cast<unsigned char>(data[at]) |
                                        static_cast<unsigned char>(data[at + 1]) << 8);
  unsigned char byte = Windows1252Of(unit);
  return ClassOf(static_cast<char>(byte)) & kPathByte ? byte : 0;
}

void ScanUtf16(TScan& scan, const char* data, size_t size) {
  std::string run;
  size_t scanned[2] = {0, 0};  // per alignment, where the runs found so far end
  for (size_t at = 1; at < size;) {
    const void* zero = memchr(data + at, 0, size - at);
    if (zero == nullptr) break;
    size_t z = static_cast<const char*>(zero) - data;
    at = z + 1;
    if (z == 0) continue;
    size_t unit = z - 1;  // the unit whose high byte this zero may be
    size_t& end = scanned[unit % 2];
    if (unit < end || UnitByte(data, unit) == 0) continue;
    size_t begin = unit;
    while (begin >= end + 2 && UnitByte(data, begin - 2) != 0) begin -= 2;
    size_t stop = unit;
    while (stop + 1 < size && UnitByte(data, stop) != 0) stop += 2;
    end = stop;
    if ((stop - begin) / 2 < kMinPathString) continue;
    run.clear();
    uint8_t classes = 0;
    for (size_t i = begin; i < stop; i += 2) {
      run.push_back(static_cast<char>(UnitByte(data, i)));
      classes |= ClassOf(run.back());
    }
    // A single-byte string's last byte and its terminating NUL read as one more UTF-16
    // character in front ("x.dat\0" before the string): then the run without it first.
    if (begin > 0 && (ClassOf(data[begin - 1]) & kPathByte))
      AddRun(scan, run.substr(1), classes);
    AddRun(scan, run, classes);
  }
}

}  // namespace

std::vector<TPathString> ScanPathStrings(const char* data, size_t size, size_t maxBytes) {
  TScan scan;
  scan.MaxBytes = maxBytes;
  ScanSingleBytes(scan, data, size);
  ScanUtf16(scan, data, size);
  return std::move(scan.Found);
}
