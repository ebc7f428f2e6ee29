// The letters that fold are those of the code page, so the casing goes through it: a
// character with a Windows-1252 form takes the ANSI upper case of that byte.
#include "platform/posix/name_case.h"

#include "platform/platform.h"
#include "text_encoding.h"

namespace {

uint32_t UpperCodePoint(uint32_t codePoint) {
  static const std::string kUpper = [] {
    std::string bytes(256, '\0');
    for (int c = 0; c < 256; ++c) bytes[static_cast<size_t>(c)] = static_cast<char>(c);
    AnsiUpperCase(bytes);
    return bytes;
  }();
  unsigned char byte;
  if (!Windows1252OfCodePoint(codePoint, byte)) return codePoint;
  return CodePointOfWindows1252(static_cast<unsigned char>(kUpper[byte]));
}

// Calls `emit` with each upper-cased character of `name` from byte `start` on, in order.
template <typename TEmit>
void ForEachUpperCharacter(const std::string& name, size_t start, TEmit emit) {
  for (size_t i = start; i < name.size();) {
    uint32_t codePoint;
    size_t length = DecodeUtf8(name.data() + i, name.size() - i, codePoint);
    if (length == 0) {
      emit(kStrayByte + static_cast<unsigned char>(name[i]));
      ++i;
    } else {
      emit(UpperCodePoint(codePoint));
      i += length;
    }
  }
}

}  // namespace

std::string UpperCaseUtf8(const std::string& name) {
  // ASCII, what nearly every name is, casts in place; the rest is decoded.
  std::string upper = name;
  size_t ascii = 0;
  for (; ascii < upper.size() && static_cast<unsigned char>(upper[ascii]) < 0x80; ++ascii)
    if (upper[ascii] >= 'a' && upper[ascii] <= 'z') upper[ascii] = static_cast<char>(upper[ascii] - 0x20);
  if (ascii == upper.size()) return upper;
  upper.resize(ascii);
  ForEachUpperCharacter(name, ascii, [&upper](uint32_t c) {
    if (c >= kStrayByte)
      upper += static_cast<char>(c - kStrayByte);
    else
      AppendUtf8(upper, c);
  });
  return upper;
}

std::vector<uint32_t> UpperCaseCharacters(const std::string& name) {
  std::vector<uint32_t> characters;
  characters.reserve(name.size());
  ForEachUpperCharacter(name, 0, [&characters](uint32_t c) { characters.push_back(c); });
  return characters;
}
