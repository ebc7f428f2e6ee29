// The game's names are Windows-1252 byte strings; the systems around them speak Unicode.
// These are the conversions between the code page, UTF-8 and UTF-16, and the checks that
// tell a UTF-8 text from a code-page one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The code point of a Windows-1252 byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows maps
// them.
uint32_t CodePointOfWindows1252(unsigned char byte);

// The Windows-1252 byte of a code point; false when the code page has none.
bool Windows1252OfCodePoint(uint32_t codePoint, unsigned char& byte);

// The length (1 to 4) of the well-formed UTF-8 sequence at `text` (of `size` bytes), with
// its code point; 0 when the first byte does not start one (a stray or truncated sequence,
// an overlong form, a surrogate or a value above U+10FFFF).
size_t DecodeUtf8(const char* text, size_t size, uint32_t& codePoint);

void AppendUtf8(std::string& text, uint32_t codePoint);

std::string Utf8OfWindows1252(const std::string& ansi);

// False when `utf8` is not well-formed or holds a character without a Windows-1252 form.
bool Windows1252OfUtf8(const std::string& utf8, std::string& ansi);

// Checks a text given piece by piece for being well-formed UTF-8 that holds a byte above
// 0x7F; a sequence may be split between two pieces.
struct TUtf8Check {
  bool Valid = true;
  bool NonAscii = false;
  int Pending = 0;               // continuation bytes still due
  unsigned char NextLow = 0x80;  // the range the next continuation byte must lie in
  unsigned char NextHigh = 0xBF;
};

void CheckUtf8(TUtf8Check& check, const char* piece, size_t size);

// True when the whole text was well-formed UTF-8 with a byte above 0x7F.
bool IsNonAsciiUtf8(const TUtf8Check& check);

// Decodes UTF-16 given piece by piece into UTF-8; a code unit or surrogate pair may be
// split between two pieces. What does not decode (a lone surrogate, an odd last byte)
// becomes the byte 0xFF, which no UTF-8 text holds, so that the text around it is known
// not to be convertible.
struct TUtf16Decoder {
  bool BigEndian = false;
  int HeldByte = -1;       // the first byte of a code unit split between pieces
  uint32_t HeldHigh = 0;   // a high surrogate waiting for its low one
};

void DecodeUtf16(TUtf16Decoder& decoder, const char* piece, size_t size, std::string& utf8);

// At the end of the text: what is held is a broken unit.
void FinishUtf16(TUtf16Decoder& decoder, std::string& utf8);

// The byte that stands for a unit that does not decode.
constexpr char kUndecodable = '\xFF';
