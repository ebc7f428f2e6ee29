// Windows-1252 is ISO 8859-1 except for 0x80-0x9F, where it holds 27 typographic
// characters and letters; only that row needs a table.
#include "text_encoding.h"

#include <cstring>

namespace {

// Indexed by byte minus 0x80. The undefined bytes hold their own value, so the reverse search
// finds them too.
const uint16_t kRow80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

uint32_t CodePointOfWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kRow80[byte - 0x80] : byte;
}

bool Windows1252OfCodePoint(uint32_t codePoint, unsigned char& byte) {
  // Code points 0x80-0x9F must go through the table: U+0081 is found at index 1, but U+0080 has no
  // byte, because 0x80 is taken by U+20AC.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = static_cast<unsigned char>(codePoint);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kRow80[i] == codePoint) {
      byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

namespace {

// The range a sequence's second byte must lie in, by its first byte: the limits that rule
// out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
bool SecondByteRange(unsigned char lead, int& length, unsigned char& low,
                     unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  // Leads 0x80-0xC1 and 0xF5-0xFF are refused: continuation bytes, the overlong C0 and C1, and
  // values above U+10FFFF. `length` is then left as the caller set it.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return false;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  return true;
}

}  // namespace

// `size` must be at least 1, since the first byte is read before any check. On a result of 0,
// `codePoint` is not written.
size_t DecodeUtf8(const char* text, size_t size, uint32_t& codePoint) {
  unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  int length = 0;
  unsigned char low, high;
  // Comparing the length here keeps the loop below inside the text.
  if (!SecondByteRange(lead, length, low, high) || size < static_cast<size_t>(length))
    return 0;
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
  // AC gives 0x2, then 0x82, then 0x20AC.
  uint32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < low || c > high) return 0;
    // Only the second byte has a narrowed range; later ones may be anything from 0x80 to 0xBF.
    low = 0x80;
    high = 0xBF;
    value = value << 6 | (c & 0x3F);
  }
  codePoint = value;
  return static_cast<size_t>(length);
}

// The caller must pass a valid code point: surrogates and values above U+10FFFF are not filtered
// here.
void AppendUtf8(std::string& text, uint32_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | codePoint >> 6);
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | codePoint >> 12);
    text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | codePoint >> 18);
    text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string Utf8OfWindows1252(const std::string& ansi) {
  // ASCII, what nearly every name is, reads the same in both.
  size_t ascii = 0;
  while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80) ++ascii;
  if (ascii == ansi.size()) return ansi;
  std::string utf8;
  utf8.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(utf8, CodePointOfWindows1252(static_cast<unsigned char>(c)));
  return utf8;
}

// `ansi` must be a different string from `utf8`, as it is cleared first. On false it holds the
// part converted before the failure.
bool Windows1252OfUtf8(const std::string& utf8, std::string& ansi) {
  ansi.clear();
  ansi.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t codePoint;
    size_t length = DecodeUtf8(utf8.data() + i, utf8.size() - i, codePoint);
    unsigned char byte;
    if (length == 0 || !Windows1252OfCodePoint(codePoint, byte)) return false;
    ansi += static_cast<char>(byte);
    i += length;
  }
  return true;
}

void CheckUtf8(TUtf8Check& check, const char* piece, size_t size) {
  for (size_t i = 0; i < size && check.Valid; ++i) {
    // Runs of ASCII, the bulk of any name file, eight bytes at a time.
    while (check.Pending == 0 && size - i >= 8) {
      uint64_t word;
      memcpy(&word, piece + i, sizeof word);
      // The mask tests the top bit of all eight bytes at once, so byte order does not matter. The
      // byte that stopped the run is then found by the single steps below.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    // The fast loop may have used up the piece, and there is no byte left to read.
    if (i == size) break;
    unsigned char c = static_cast<unsigned char>(piece[i]);
    if (check.Pending > 0) {
      check.Valid = c >= check.NextLow && c <= check.NextHigh;
      check.NextLow = 0x80;
      check.NextHigh = 0xBF;
      --check.Pending;
    } else if (c >= 0x80) {
      int length = 0;
      check.NonAscii = true;
      // After a bad lead `length` stays 0 and Pending becomes -1, which does no harm: Valid is
      // false and stops this call and all later ones.
      check.Valid = SecondByteRange(c, length, check.NextLow, check.NextHigh);
      check.Pending = length - 1;
    }
  }
}

bool IsNonAsciiUtf8(const TUtf8Check& check) {
  // A Pending above 0 at the end means the text stops inside a sequence.
  return check.Valid && check.Pending == 0 && check.NonAscii;
}

namespace {

void DecodeUnit(TUtf16Decoder& decoder, uint32_t unit, std::string& utf8) {
  if (decoder.HeldHigh != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(utf8, 0x10000 + ((decoder.HeldHigh - 0xD800) << 10) + (unit - 0xDC00));
      decoder.HeldHigh = 0;
      return;
    }
    // The held high surrogate was alone. Only it is marked; the current unit is still decoded
    // below, and may itself be a new high surrogate.
    utf8 += kUndecodable;
    decoder.HeldHigh = 0;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF)
    decoder.HeldHigh = unit;
  else if (unit >= 0xDC00 && unit <= 0xDFFF)
    utf8 += kUndecodable;
  else
    AppendUtf8(utf8, unit);
}

}  // namespace

void DecodeUtf16(TUtf16Decoder& decoder, const char* piece, size_t size, std::string& utf8) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(piece[i]);
    // -1 means no byte is held, since 0 is a valid first byte.
    if (decoder.HeldByte < 0) {
      decoder.HeldByte = c;
      continue;
    }
    uint32_t first = static_cast<uint32_t>(decoder.HeldByte);
    decoder.HeldByte = -1;
    DecodeUnit(decoder, decoder.BigEndian ? first << 8 | c : uint32_t{c} << 8 | first, utf8);
  }
}

void FinishUtf16(TUtf16Decoder& decoder, std::string& utf8) {
  // Both may be held, when a text ends in a high surrogate and one odd byte; each then gives its
  // own mark.
  if (decoder.HeldHigh != 0) utf8 += kUndecodable;
  if (decoder.HeldByte >= 0) utf8 += kUndecodable;
  decoder.HeldHigh = 0;
  decoder.HeldByte = -1;
}
