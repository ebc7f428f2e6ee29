#include "generator/path_strings.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "generator/hash_index.h"
#include "names/hash_name.h"
#include "little_endian.h"
#include "text_encoding.h"

namespace {

enum : uint8_t {
  kPathByte = 1,   // stands in a path
  kSeparator = 4,  // "/" or "\"
  kSpace = 8,
  kAlnum = 16,     // an ASCII letter or digit, what extensions are made of
  kLetter = 32,
  kName = 64,      // what file and folder names are made of: letters, digits and _-./\ too
};

struct TClassTable {
  uint8_t Of[256];
};

constexpr TClassTable MakeClassTable() {
  TClassTable table{};
  for (int b = 0x20; b < 0x100; ++b) table.Of[b] = kPathByte;
  // DEL and the five codes Windows-1252 leaves undefined are not printable.
  for (int b : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) table.Of[b] = 0;
  for (char c : {'"', '\'', '=', ',', ';', '(', ')', '[', ']', '{', '}', '<', '>', '*', '?', '|'})
    table.Of[static_cast<unsigned char>(c)] = 0;
  for (int b = '0'; b <= '9'; ++b) table.Of[b] |= kAlnum;
  for (int b = 'A'; b <= 'Z'; ++b) table.Of[b] |= kAlnum | kLetter;
  for (int b = 'a'; b <= 'z'; ++b) table.Of[b] |= kAlnum | kLetter;
  for (int b = 0; b < 0x100; ++b)
    if (table.Of[b] & kAlnum) table.Of[b] |= kName;
  for (char c : {'_', '-', '.', '/', '\\'}) table.Of[static_cast<unsigned char>(c)] |= kName;
  table.Of[static_cast<unsigned char>('/')] |= kSeparator;
  table.Of[static_cast<unsigned char>('\\')] |= kSeparator;
  table.Of[static_cast<unsigned char>(' ')] |= kSpace;
  return table;
}

constexpr TClassTable kClasses = MakeClassTable();

uint8_t ClassOf(char c) { return kClasses.Of[static_cast<unsigned char>(c)]; }

// Whether text[begin, end) ends in "." and 1 to kMaxExtension letters or digits, one of
// them a letter (so that numbers such as "12.5" are no names).
bool EndsInExtension(const char* text, size_t begin, size_t end) {
  size_t length = 0;
  uint8_t classes = 0;
  while (length <= kMaxExtension && end - length > begin &&
         (ClassOf(text[end - 1 - length]) & kAlnum))
    classes |= ClassOf(text[end - 1 - length++]);
  return length >= 1 && length <= kMaxExtension && (classes & kLetter) && end - length > begin &&
         text[end - 1 - length] == '.';
}

// What prose puts after a path: "see door.wav." or "door.wav!".
bool IsDecoration(char c) { return c == '.' || c == '!' || c == ':'; }

// Hands text[begin, end) to `take` when it is long enough; false when `take` says stop.
bool Take(const TTakePathString& take, const char* text, size_t begin, size_t end) {
  return end - begin < kMinPathString || take(std::string_view(text + begin, end - begin));
}

// A piece and each of its tails after a separator; the tails end where the piece does, so
// they have its extension.
bool TakeWithTails(const TTakePathString& take, const char* text, size_t begin, size_t end) {
  while (end > begin && IsDecoration(text[end - 1])) --end;
  if (end - begin > kMaxPathString || !EndsInExtension(text, begin, end)) return true;
  if (!Take(take, text, begin, end)) return false;
  for (size_t i = begin; i < end; ++i)
    if ((ClassOf(text[i]) & kSeparator) && !Take(take, text, i + 1, end)) return false;
  return true;
}

// The suffixes of run[0, end) that start after a space and reach back over the words
// before the piece at `pieceBegin` as far as a separator: a path that holds spaces after
// a keyword ("play sound\fx\big door.wav"). A word that ends in an extension is a path
// of its own, and no suffix reaches over it. The piece itself was taken already.
bool TakeLongerSuffixes(const TTakePathString& take, const char* run, size_t pieceBegin,
                        size_t end) {
  bool separator = false;
  for (size_t wordEnd = pieceBegin - 1; wordEnd > 0;) {
    size_t wordBegin = wordEnd;
    while (wordBegin > 0 && run[wordBegin - 1] != ' ') --wordBegin;
    if (end - wordBegin > kMaxPathString) return true;
    size_t bare = wordEnd;
    while (bare > wordBegin && IsDecoration(run[bare - 1])) --bare;
    if (EndsInExtension(run, wordBegin, bare)) return true;
    for (size_t at = wordBegin; at < wordEnd; ++at)
      separator = separator || (ClassOf(run[at]) & kSeparator);
    if (separator && wordBegin > 0 && !TakeWithTails(take, run, wordBegin, end)) return false;
    if (wordBegin == 0) return true;
    wordEnd = wordBegin - 1;
  }
  return true;
}

// A run of path bytes, already free of the characters that cut it: the whole run, then
// its pieces between spaces, each followed by the longer suffixes that end with it.
bool TakeRunAsIs(const TTakePathString& take, const char* run, size_t size) {
  if (!TakeWithTails(take, run, 0, size)) return false;
  if (memchr(run, ' ', size) == nullptr) return true;
  for (size_t begin = 0; begin < size;) {
    const void* space = memchr(run + begin, ' ', size - begin);
    size_t end =
        space == nullptr ? size : static_cast<size_t>(static_cast<const char*>(space) - run);
    if ((begin != 0 || end != size) && !TakeWithTails(take, run, begin, end)) return false;
    if (begin != 0 && !TakeLongerSuffixes(take, run, begin, end)) return false;
    begin = end + 1;
  }
  return true;
}

// The run as it stands, then, when it holds C or JSON escapes of a separator ("\\\\",
// "\\/"), the run with them undone.
bool TakeRun(const TTakePathString& take, const char* run, size_t size) {
  if (!TakeRunAsIs(take, run, size)) return false;
  std::string_view text(run, size);
  if (text.find("\\\\") == std::string_view::npos && text.find("\\/") == std::string_view::npos)
    return true;
  std::string plain;
  for (size_t at = 0; at < size; ++at) {
    plain.push_back(run[at]);
    if (run[at] == '\\' && at + 1 < size && (run[at + 1] == '\\' || run[at + 1] == '/'))
      plain.back() = run[++at];
  }
  return TakeRunAsIs(take, plain.data(), plain.size());
}

// The data as a sequence of characters: single bytes (Step 1) or UTF-16LE code units
// (Step 2).
struct TCharacters {
  const char* Data;
  size_t Size;
  size_t Step;
};

// The path byte of the character at `at`, or 0 when it is none or lies past the end.
unsigned char PathByteAt(const TCharacters& text, size_t at) {
  if (at + text.Step > text.Size) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.Data + at);
  uint16_t unit = text.Step == 2 ? LoadU16(bytes) : bytes[0];
  unsigned char byte = static_cast<unsigned char>(unit);
  // Below 0x100 Windows-1252 is Latin-1 but for 0x80-0x9F (C1 controls in UTF-16): the
  // common case without the table.
  if (text.Step == 2 && ((unit >= 0x80 && unit < 0xA0) ||
                         (unit >= 0x100 && !Windows1252OfCodePoint(unit, byte))))
    return 0;
  return ClassOf(static_cast<char>(byte)) & kPathByte ? byte : 0;
}

// Whether an extension follows the dot at `dot` and ends where a string can end: at the
// end of the run of path characters or at a space.
bool ExtensionFollows(const TCharacters& text, size_t dot) {
  size_t at = dot + text.Step, length = 0;
  uint8_t classes = 0;
  for (; length <= kMaxExtension; ++length, at += text.Step) {
    uint8_t of = ClassOf(static_cast<char>(PathByteAt(text, at)));
    if (!(of & kAlnum)) break;
    classes |= of;
  }
  unsigned char next = PathByteAt(text, at);
  while (IsDecoration(static_cast<char>(next))) next = PathByteAt(text, at += text.Step);
  return length >= 1 && length <= kMaxExtension && (classes & kLetter) &&
         (next == 0 || next == ' ');
}

// The run of path characters around the dot at `dot`, when an extension follows the dot;
// `done` is where the runs of its alignment handled so far end, and moves to this run's
// end. False when the dot gives no run.
bool RunAround(const TCharacters& text, size_t dot, size_t& done, size_t& begin,
               size_t& end) {
  if (dot < done || PathByteAt(text, dot) != '.' || !ExtensionFollows(text, dot)) return false;
  begin = end = dot;
  while (begin >= done + text.Step && PathByteAt(text, begin - text.Step) != 0)
    begin -= text.Step;
  while (PathByteAt(text, end) != 0) end += text.Step;
  done = end;
  return true;
}

// A string stored after its length, one byte or two (little-endian), whose dot is at
// `dot`: binary records need no NUL or other byte to cut it from its neighbours, so
// where the length is printable or the next record follows at once, the run around the
// dot is longer than the string, or is no run at all. Such strings are taken when they
// hold name characters only; each is added as a run of its own, unless it is the run
// around the dot itself.
void FindLengthPrefixed(const char* data, size_t size, size_t dot, std::string& runs) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  // Where the extension may end: the next record may start with a letter or a digit.
  size_t lastEnd = dot + 1;
  while (lastEnd < size && lastEnd - dot - 1 < kMaxExtension && (ClassOf(data[lastEnd]) & kAlnum))
    ++lastEnd;
  if (lastEnd == dot + 1) return;
  for (size_t begin = dot; begin > 0 && lastEnd - begin <= kMaxPathString; --begin) {
    for (size_t prefix = 1; prefix <= 2 && prefix <= begin; ++prefix) {
      size_t length = prefix == 1 ? bytes[begin - 1] : LoadU16(bytes + begin - 2);
      size_t end = begin + length;
      if (end < dot + 2 || end > lastEnd || !EndsInExtension(data, begin, end)) continue;
      // The run around the dot is this string already when both ends are cut.
      if (!(ClassOf(data[begin - 1]) & kPathByte) &&
          (end == size || !(ClassOf(data[end]) & kPathByte)))
        continue;
      runs.append(data + begin, end - begin);
      runs.push_back('\0');
    }
    if (!(ClassOf(data[begin - 1]) & kName)) break;
  }
}

// Whether text[begin, end) holds a letter.
bool HoldsLetter(const char* text, size_t begin, size_t end) {
  for (size_t at = begin; at < end; ++at)
    if (ClassOf(text[at]) & kLetter) return true;
  return false;
}

#if defined(__SSE2__)
// A bit for each of the 16 bytes at `bytes` that is a name character (kName), the first
// byte the lowest bit: letters are the bytes that fall in "a"-"z" once 0x20 is set, and
// "-./0-9" one range; a byte is in [low, low + n) when its distance from low, taken
// modulo 256, is at most n - 1.
uint32_t NameBytes(const char* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  auto inRange = [](__m128i v, char low, char last) {
    const __m128i distance = _mm_sub_epi8(v, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(static_cast<char>(last - low))),
                          distance);
  };
  const __m128i names = _mm_or_si128(
      _mm_or_si128(inRange(_mm_or_si128(block, _mm_set1_epi8(0x20)), 'a', 'z'),
                   inRange(block, '-', '9')),
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\\')),
                   _mm_cmpeq_epi8(block, _mm_set1_epi8('_'))));
  return static_cast<uint32_t>(_mm_movemask_epi8(names));
}
#endif

// Where the run of name characters that ends before `end` begins.
size_t NameRunBegin(const char* data, size_t end) {
#if defined(__SSE2__)
  for (; end >= 16; end -= 16) {
    const uint32_t others = ~NameBytes(data + end - 16) & 0xFFFF;
    if (others != 0) return end - 16 + static_cast<size_t>(std::bit_width(others));
  }
#endif
  while (end > 0 && (ClassOf(data[end - 1]) & kName)) --end;
  return end;
}

// Where the run of name characters that starts at `begin` ends.
size_t NameRunEnd(const char* data, size_t size, size_t begin) {
#if defined(__SSE2__)
  for (; size - begin >= 16; begin += 16) {
    const uint32_t others = ~NameBytes(data + begin) & 0xFFFF;
    if (others != 0) return begin + static_cast<size_t>(std::countr_zero(others));
  }
#endif
  while (begin < size && (ClassOf(data[begin]) & kName)) ++begin;
  return begin;
}

// The run of name characters around the separator at `at`, when it ends in no extension:
// a folder ("sound\fx\") or a path written without its extension ("walls\brick01"),
// added to `names` after a kNameRunMark. `done` is where the name runs handled so far
// end, and moves to this run's end; a separator before it lies in a run handled already.
void NameRunAround(const char* data, size_t size, size_t at, size_t& done, std::vector<char>& names,
                   size_t& namesSize) {
  if (at < done) return;
  const size_t begin = NameRunBegin(data, at), end = NameRunEnd(data, size, at + 1);
  done = end;
  // A name run that ends in an extension is a string of its own already.
  if (end - begin < 3 || end - begin > kMaxPathString || EndsInExtension(data, begin, end) ||
      !HoldsLetter(data, begin, end))
    return;
  if (names.size() - namesSize < end - begin + 2) names.resize(2 * names.size() + end - begin + 2);
  names[namesSize] = kNameRunMark;
  memcpy(names.data() + namesSize + 1, data + begin, end - begin);
  names[namesSize + end - begin + 1] = '\0';
  namesSize += end - begin + 2;
}

// The runs found from the dot at `dot`: the runs of path characters around it in either
// encoding and the length-prefixed strings that end after it.
struct TDotRuns {
  TCharacters Bytes = {}, Units = {};
  size_t ByteRunsEnd = 0, UnitRunsEnd[2] = {0, 0};
  std::string Wide;  // the UTF-16 runs, which go after the single-byte ones
};

void RunsAroundDot(TDotRuns& found, size_t dot, std::string& runs) {
  const char* data = found.Bytes.Data;
  const size_t size = found.Bytes.Size;
  // Every run starts its extension right after the dot, and a UTF-16 dot is followed by
  // its zero high byte: most dots in binary data are neither.
  if (dot + 1 == size || (!(ClassOf(data[dot + 1]) & kAlnum) && data[dot + 1] != 0)) return;
  size_t begin, end;
  if (RunAround(found.Bytes, dot, found.ByteRunsEnd, begin, end)) {
    runs.append(data + begin, end - begin);
    runs.push_back('\0');
  }
  FindLengthPrefixed(data, size, dot, runs);
  // A UTF-16 dot has a zero high byte.
  if (dot + 1 == size || data[dot + 1] != 0 ||
      !RunAround(found.Units, dot, found.UnitRunsEnd[dot % 2], begin, end))
    return;
  std::string& wide = found.Wide;
  size_t start = wide.size();
  for (size_t at = begin; at < end; at += 2)
    wide.push_back(static_cast<char>(PathByteAt(found.Units, at)));
  // A single-byte string's last byte and its terminating NUL read as one more UTF-16
  // character in front ("x.dat\0" before the string): then the run without it first.
  if (begin > 0 && (ClassOf(data[begin - 1]) & kPathByte))
    wide.insert(start, wide.substr(start + 1) + '\0');
  wide.push_back('\0');
}

// What the sweep marks in 64 bytes, a bit for each byte, the first byte the lowest bit: the
// dots and the separators ("/", "\"), and, when name runs are looked for, the name
// characters (kName), of them the letters and digits and the letters, and the NULs.
struct TBlockMarks {
  uint64_t Dots, Separators, Names, Alnums, Letters, Zeros;
};

// The blocks handed to a marker at a time: the processor's check is made once for them.
const size_t kMarkedBlocks = 64;

// Marks `blocks` blocks of 64 bytes at `data` into `marks`; the separators only when
// `separators` (the name runs alone need them), the name masks only when `names` too.
typedef void (*TMarkBlocks)(const char* data, size_t blocks, bool separators, bool names,
                            TBlockMarks* marks);

// A byte at a time, the dots and separators alone: the plain sweep walks every name run.
void MarkBlocksPlain(const char* data, size_t blocks, bool separators, bool, TBlockMarks* marks) {
  for (size_t b = 0; b < blocks; ++b) {
    TBlockMarks block = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 64; ++i) {
      const char c = data[64 * b + i];
      block.Dots |= static_cast<uint64_t>(c == '.') << i;
      block.Separators |= static_cast<uint64_t>(separators && (ClassOf(c) & kSeparator) != 0) << i;
    }
    marks[b] = block;
  }
}

#if defined(__SSE2__)
#define HAVE_WIDE_SWEEP 1

// The vector forms below find the letters as the bytes that fall in "a"-"z" once 0x20 is
// set, the digits as "0"-"9", and the other name characters as "-"-"9" (which holds "-./"
// and the digits), "\" and "_"; a byte is in [low, last] when its distance from low, taken
// modulo 256, is at most last - low.
uint64_t Bits16(__m128i marked) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(marked)));
}

__m128i InRange16(__m128i v, char low, char last) {
  const __m128i distance = _mm_sub_epi8(v, _mm_set1_epi8(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(static_cast<char>(last - low))),
                        distance);
}

void MarkBlocksSse2(const char* data, size_t blocks, bool separators, bool names,
                    TBlockMarks* marks) {
  const __m128i dot = _mm_set1_epi8('.'), slash = _mm_set1_epi8('/'),
                backslash = _mm_set1_epi8('\\'), underscore = _mm_set1_epi8('_'),
                zero = _mm_setzero_si128(), upper = _mm_set1_epi8(0x20);
  for (size_t b = 0; b < blocks; ++b) {
    TBlockMarks block = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 64 * b + 16 * i));
      block.Dots |= Bits16(_mm_cmpeq_epi8(v, dot)) << (16 * i);
      if (!separators) continue;
      const __m128i backslashes = _mm_cmpeq_epi8(v, backslash);
      block.Separators |= Bits16(_mm_or_si128(_mm_cmpeq_epi8(v, slash), backslashes)) << (16 * i);
      if (!names) continue;
      const __m128i letters = InRange16(_mm_or_si128(v, upper), 'a', 'z');
      const __m128i others = _mm_or_si128(
          InRange16(v, '-', '9'), _mm_or_si128(backslashes, _mm_cmpeq_epi8(v, underscore)));
      block.Names |= Bits16(_mm_or_si128(letters, others)) << (16 * i);
      block.Alnums |= Bits16(_mm_or_si128(letters, InRange16(v, '0', '9'))) << (16 * i);
      block.Letters |= Bits16(letters) << (16 * i);
      block.Zeros |= Bits16(_mm_cmpeq_epi8(v, zero)) << (16 * i);
    }
    marks[b] = block;
  }
}

#define HAVE_AVX2_SWEEP 1

__attribute__((target("avx2"))) uint64_t Bits32(__m256i marked) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(marked)));
}

__attribute__((target("avx2"))) __m256i InRange32(__m256i v, char low, char last) {
  const __m256i distance = _mm256_sub_epi8(v, _mm256_set1_epi8(low));
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(distance, _mm256_set1_epi8(static_cast<char>(last - low))), distance);
}

__attribute__((target("avx2"))) void MarkBlocksAvx2(const char* data, size_t blocks,
                                                    bool separators, bool names,
                                                    TBlockMarks* marks) {
  const __m256i dot = _mm256_set1_epi8('.'), slash = _mm256_set1_epi8('/'),
                backslash = _mm256_set1_epi8('\\'), underscore = _mm256_set1_epi8('_'),
                zero = _mm256_setzero_si256(), upper = _mm256_set1_epi8(0x20);
  for (size_t b = 0; b < blocks; ++b) {
    TBlockMarks block = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 2; ++i) {
      const __m256i v =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 64 * b + 32 * i));
      block.Dots |= Bits32(_mm256_cmpeq_epi8(v, dot)) << (32 * i);
      if (!separators) continue;
      const __m256i backslashes = _mm256_cmpeq_epi8(v, backslash);
      block.Separators |= Bits32(_mm256_or_si256(_mm256_cmpeq_epi8(v, slash), backslashes))
                          << (32 * i);
      if (!names) continue;
      const __m256i letters = InRange32(_mm256_or_si256(v, upper), 'a', 'z');
      const __m256i others = _mm256_or_si256(
          InRange32(v, '-', '9'), _mm256_or_si256(backslashes, _mm256_cmpeq_epi8(v, underscore)));
      block.Names |= Bits32(_mm256_or_si256(letters, others)) << (32 * i);
      block.Alnums |= Bits32(_mm256_or_si256(letters, InRange32(v, '0', '9'))) << (32 * i);
      block.Letters |= Bits32(letters) << (32 * i);
      block.Zeros |= Bits32(_mm256_cmpeq_epi8(v, zero)) << (32 * i);
    }
    marks[b] = block;
  }
}
#endif

TMarkBlocks MarkerOf(TSweep sweep) {
#if defined(HAVE_AVX2_SWEEP)
  if (sweep == TSweep::Avx2) return MarkBlocksAvx2;
#endif
#if defined(HAVE_WIDE_SWEEP)
  if (sweep == TSweep::Sse2) return MarkBlocksSse2;
#endif
  (void)sweep;
  return MarkBlocksPlain;
}

// The bits of `bits`, a block's at `block`, from `done` on.
uint64_t BitsFrom(uint64_t bits, size_t block, size_t done) {
  if (done <= block) return bits;
  return done - block >= 64 ? 0 : bits & ~((uint64_t{1} << (done - block)) - 1);
}

// The name runs around the separators of the block at `block`, whose marks are `marks`. A
// run that lies inside the block is told from the masks alone: its ends are the nearest
// bytes around the separator that are no name characters, it ends in an extension when
// its last byte that is no letter or digit is a dot followed by 1 to kMaxExtension of them
// with a letter, and it needs a letter. A run that may go on past the block is walked
// (NameRunAround). Either way `done` moves to the run's end.
void NameRunsOfBlock(const char* data, size_t size, size_t block, const TBlockMarks& marks,
                     size_t& done, std::vector<char>& names, size_t& namesSize) {
  // A separator before `done` lies in a run handled already.
  uint64_t separators = BitsFrom(marks.Separators, block, done);
  while (separators != 0) {
    const int at = std::countr_zero(separators);
    const uint64_t before = ~marks.Names & ((uint64_t{1} << at) - 1);
    const uint64_t after = ~marks.Names & ~((uint64_t{2} << at) - 1);
    if (before == 0 || after == 0) {
      NameRunAround(data, size, block + static_cast<size_t>(at), done, names, namesSize);
      separators = BitsFrom(separators & (separators - 1), block, done);
      continue;
    }
    const int begin = static_cast<int>(std::bit_width(before)), end = std::countr_zero(after);
    done = block + static_cast<size_t>(end);
    separators &= ~((uint64_t{1} << end) - 1);
    const uint64_t run = (uint64_t{1} << end) - (uint64_t{1} << begin);
    // The separator at the latest.
    const int last = static_cast<int>(std::bit_width(~marks.Alnums & run)) - 1;
    const uint64_t extension = run & ~((uint64_t{2} << last) - 1);
    const bool endsInExtension = ((marks.Dots >> last) & 1) != 0 &&
                                 end - last - 1 <= static_cast<int>(kMaxExtension) &&
                                 (extension & marks.Letters) != 0;
    // Written in any case, and kept only when it counts: most runs in binary data do not,
    // and which do follows no pattern that a branch could learn.
    const bool keep = end - begin >= 3 && !endsInExtension && (run & marks.Letters) != 0;
    const size_t length = static_cast<size_t>(end - begin);
    if (names.size() - namesSize < 66) names.resize(2 * names.size() + 66);
    char* to = names.data() + namesSize;
    to[0] = kNameRunMark;
    // A copy of a fixed size, where the data has the bytes, costs no call.
    const char* from = data + block + static_cast<size_t>(begin);
    if (block + 128 <= size)
      memcpy(to + 1, from, 64);
    else
      memcpy(to + 1, from, length);
    to[length + 1] = '\0';
    namesSize += keep ? length + 2 : 0;
  }
}

// Where FindRuns with `endAtFolder` stands: the name runs end with the first folder among
// them that IsWordyFolder takes when the first path string is a bare name. Both are looked
// for in what the sweep added since the last look.
struct TNamesEnd {
  bool Decided = false;
  size_t NamesLooked = 0;  // in the name runs
  size_t FolderEnd = 0;    // where that folder's run ends in them, 0 before it is found
  size_t RunsLooked = 0;   // in the single-byte runs, which come first
  int FirstBare = -1;      // whether the first path string is a bare name, -1 before it is found
};

// Looks for that folder and that string in what was added; true when the name runs end
// there, and then they are cut after the folder.
bool EndNameRuns(TNamesEnd& ending, const std::vector<char>& names, size_t& namesSize,
                 const std::string& runs) {
  while (ending.FolderEnd == 0 && ending.NamesLooked < namesSize) {
    const size_t begin = ending.NamesLooked + 1;  // after the mark
    const size_t end = static_cast<size_t>(
        static_cast<const char*>(memchr(names.data() + begin, '\0', namesSize - begin)) -
        names.data());
    const std::string_view run(names.data() + begin, end - begin);
    if ((ClassOf(run.back()) & kSeparator) && IsWordyFolder(run)) ending.FolderEnd = end + 1;
    ending.NamesLooked = end + 1;
  }
  while (ending.FirstBare < 0 && ending.RunsLooked < runs.size()) {
    const size_t begin = ending.RunsLooked;
    const size_t end = std::min(runs.find('\0', begin), runs.size());
    TakeRun(
        [&ending](std::string_view text) {
          ending.FirstBare = text.find_first_of("/\\") == std::string_view::npos;
          return false;
        },
        runs.data() + begin, end - begin);
    ending.RunsLooked = end + 1;
  }
  // A first string with a separator leaves every name run in.
  ending.Decided = ending.FirstBare == 0;
  if (ending.FirstBare != 1 || ending.FolderEnd == 0) return false;
  ending.Decided = true;
  namesSize = ending.FolderEnd;
  return true;
}

// Every string ends in an extension and every name run holds a separator, so the runs
// worth looking at are found from their dots and separators: a sweep marks them 64 bytes
// at a time, and only a dot with an extension after it, or a separator among name
// characters, costs the walk to the ends of its run. The runs of both encodings come
// first, then the name runs. The wide sweeps mark the name characters too, which tell most
// name runs and most dots that lead nowhere without a walk; the plain one walks from every
// separator, and what it finds is what the others must find.
void FindRuns(TSweep sweep, const char* data, size_t size, bool nameRuns, bool endAtFolder,
              std::string& runs) {
  const TMarkBlocks mark = MarkerOf(sweep);
  bool masks = nameRuns && sweep != TSweep::Plain;
  TDotRuns found;
  found.Bytes = {data, size, 1};
  found.Units = {data, size, 2};
  // The name runs, a buffer's first namesSize bytes.
  std::vector<char> names;
  size_t namesSize = 0, namesDone = 0;
  TNamesEnd ending;
  ending.Decided = !nameRuns || !endAtFolder;
  TBlockMarks marks[kMarkedBlocks];
  for (size_t block = 0; block < size;) {
    size_t count = std::min((size - block) / 64, kMarkedBlocks);
    if (count > 0) {
      mark(data + block, count, nameRuns, masks, marks);
    } else {
      // The last bytes, followed by NULs, which are none of what is marked.
      char last[64] = {};
      memcpy(last, data + block, size - block);
      mark(last, 1, nameRuns, masks, marks);
      const uint64_t inside = (uint64_t{1} << (size - block)) - 1;
      marks[0].Dots &= inside;
      marks[0].Separators &= inside;
      count = 1;
    }
    // The blocks with a mark to look at, a bit each: in most blocks of binary data there is
    // none, and which those are follows no pattern that a branch per block could learn.
    uint64_t marked = 0;
    for (size_t k = 0; k < count; ++k) {
      // The dots that RunsAroundDot would drop at once (followed by neither a letter or
      // digit nor a NUL) are left out before, where the masks tell them.
      if (masks) marks[k].Dots &= ((marks[k].Alnums | marks[k].Zeros) >> 1) | (uint64_t{1} << 63);
      const uint64_t any = marks[k].Dots | (nameRuns ? marks[k].Separators : 0);
      marked |= static_cast<uint64_t>(any != 0) << k;
    }
    for (; marked != 0; marked &= marked - 1) {
      const size_t k = static_cast<size_t>(std::countr_zero(marked)), at = block + 64 * k;
      for (uint64_t dots = marks[k].Dots; dots != 0; dots &= dots - 1)
        RunsAroundDot(found, at + static_cast<size_t>(std::countr_zero(dots)), runs);
      if (masks) {
        NameRunsOfBlock(data, size, at, marks[k], namesDone, names, namesSize);
      } else if (nameRuns) {
        for (uint64_t separators = marks[k].Separators; separators != 0;
             separators &= separators - 1)
          NameRunAround(data, size, at + static_cast<size_t>(std::countr_zero(separators)),
                        namesDone, names, namesSize);
      }
    }
    block += 64 * count;
    // Once the name runs end, the sweep marks no name characters: the masks save the dots
    // that lead nowhere a walk each, no more.
    if (!ending.Decided && EndNameRuns(ending, names, namesSize, runs)) nameRuns = masks = false;
  }
  runs += found.Wide;
  runs.append(names.data(), namesSize);
}

}  // namespace

bool HasSweep(TSweep sweep) {
#if defined(HAVE_AVX2_SWEEP)
  if (sweep == TSweep::Avx2) return __builtin_cpu_supports("avx2");
#endif
#if defined(HAVE_WIDE_SWEEP)
  if (sweep == TSweep::Sse2) return true;
#endif
  return sweep == TSweep::Plain;
}

std::string FindPathRunsWith(TSweep sweep, const char* data, size_t size, bool nameRuns,
                             bool endAtFolder) {
  std::string runs;
  FindRuns(sweep, data, size, nameRuns, endAtFolder, runs);
  return runs;
}

std::string FindPathRuns(const char* data, size_t size, bool nameRuns, bool endAtFolder) {
  static const TSweep widest = HasSweep(TSweep::Avx2)   ? TSweep::Avx2
                               : HasSweep(TSweep::Sse2) ? TSweep::Sse2
                                                        : TSweep::Plain;
  return FindPathRunsWith(widest, data, size, nameRuns, endAtFolder);
}

bool IsWordyFolder(std::string_view text) {
  size_t length = 0;
  bool letter = false;
  for (char c : text) {
    if (c == '\\' || c == '/') {
      if (length < 2 || !letter) return false;
      length = 0;
      letter = false;
    } else {
      ++length;
      letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
  }
  return true;
}

void ForEachPathString(const std::string& runs, const TTakePathString& take) {
  const size_t namesBegin = NameRunsBegin(runs);
  for (size_t begin = 0; begin < namesBegin;) {
    size_t end = runs.find('\0', begin);
    if (end == std::string::npos) end = runs.size();
    if (!TakeRun(take, runs.data() + begin, end - begin)) return;
    begin = end + 1;
  }
}

std::vector<TPathString> PathStringsOfRuns(const std::string& runs, size_t maxBytes) {
  std::vector<TPathString> found;
  THashIndex seen;
  size_t bytes = 0;
  ForEachPathString(runs, [&](std::string_view text) {
    if (bytes >= maxBytes) return false;
    uint32_t hash = PathHash(text);
    if (InsertHash(seen, hash, 0)) {
      bytes += text.size() + sizeof(TPathString) + 2 * sizeof(THashSlot);
      found.push_back({std::string(text), hash});
    }
    return true;
  });
  return found;
}

std::vector<TPathString> ScanPathStrings(const char* data, size_t size, size_t maxBytes) {
  return PathStringsOfRuns(FindPathRuns(data, size), maxBytes);
}
