// Conversions between Windows-1252, UTF-8 and UTF-16.
#include <gtest/gtest.h>

#include "text_encoding.h"

namespace {

// Every byte of the code page both ways, against the code points the code page assigns
// (the five undefined bytes as the C1 controls Windows maps them to).
TEST(TextEncoding, ConvertsEveryWindows1252ByteBothWays) {
  const struct {
    unsigned char Byte;
    uint32_t CodePoint;
    std::string Utf8;
  } spotChecks[] = {
      {0x00, 0x0000, std::string("\0", 1)},
      {'A', 'A', "A"},
      {0x7F, 0x7F, "\x7F"},
      {0x80, 0x20AC, "\xE2\x82\xAC"},  // €
      {0x81, 0x0081, "\xC2\x81"},
      {0x8A, 0x0160, "\xC5\xA0"},      // Š
      {0x8D, 0x008D, "\xC2\x8D"},
      {0x8F, 0x008F, "\xC2\x8F"},
      {0x90, 0x0090, "\xC2\x90"},
      {0x9D, 0x009D, "\xC2\x9D"},
      {0x9F, 0x0178, "\xC5\xB8"},      // Ÿ
      {0xA0, 0x00A0, "\xC2\xA0"},
      {0xE9, 0x00E9, "\xC3\xA9"},      // é
      {0xFF, 0x00FF, "\xC3\xBF"},      // ÿ
  };
  for (const auto& c : spotChecks) {
    EXPECT_EQ(CodePointOfWindows1252(c.Byte), c.CodePoint) << int{c.Byte};
    EXPECT_EQ(Utf8OfWindows1252(std::string(1, static_cast<char>(c.Byte))), c.Utf8);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Utf8OfWindows1252(all), back;
  ASSERT_TRUE(Windows1252OfUtf8(utf8, back));
  EXPECT_EQ(back, all);
  for (int b = 0; b < 256; ++b) {
    unsigned char byte = 0;
    uint32_t codePoint = CodePointOfWindows1252(static_cast<unsigned char>(b));
    ASSERT_TRUE(Windows1252OfCodePoint(codePoint, byte)) << b;
    EXPECT_EQ(byte, b);
    // Every code point is taken by exactly one byte.
    for (int other = 0; other < b; ++other)
      EXPECT_NE(CodePointOfWindows1252(static_cast<unsigned char>(other)), codePoint) << b;
  }
}

TEST(TextEncoding, RefusesWhatWindows1252CannotHold) {
  const std::string cases[] = {
      "\xD0\x96",          // Ж
      "caf\xC3\xA9\xE4\xB8\xAD",  // é, then a CJK character
      "\xC2\x80",          // U+0080: 0x80 is the euro sign
      "\xF0\x9F\x98\x80",  // outside the basic plane
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\x80",              // a stray continuation byte
      "\xFF",
  };
  for (const std::string& utf8 : cases) {
    std::string ansi;
    EXPECT_FALSE(Windows1252OfUtf8(utf8, ansi)) << testing::PrintToString(utf8);
  }
}

TEST(TextEncoding, DecodesWellFormedUtf8Only) {
  const struct {
    std::string Bytes;
    size_t Length;
    uint32_t CodePoint;
  } cases[] = {
      {"a", 1, 'a'},
      {"\xC2\x80", 2, 0x80},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xED\xA0\x80", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xE2\x82", 0, 0},
      {"\xE2\x82" "A", 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t codePoint = 0;
    size_t length = DecodeUtf8(c.Bytes.data(), c.Bytes.size(), codePoint);
    EXPECT_EQ(length, c.Length) << testing::PrintToString(c.Bytes);
    if (length != 0) {
      EXPECT_EQ(codePoint, c.CodePoint) << testing::PrintToString(c.Bytes);
      std::string again;
      AppendUtf8(again, codePoint);
      EXPECT_EQ(again, c.Bytes);
    }
  }
}

// The check sees the text in pieces of every size, so a sequence split between two pieces
// counts like a whole one.
TEST(TextEncoding, ChecksUtf8GivenInPieces) {
  const struct {
    std::string Text;
    bool NonAsciiUtf8;
  } cases[] = {
      {"", false},
      {"plain/ascii.txt\r\n", false},        // no byte above 0x7F: read byte for byte
      {"caf\xC3\xA9.txt\n", true},
      {"\xE2\x82\xAC\n\xF0\x9F\x98\x80", true},
      {"caf\xE9.txt\n", false},              // Windows-1252 é
      {"caf\xC3\xA9\n\xE9\n", false},        // one stray byte anywhere decides
      {"caf\xC3", false},                    // cut inside the last character
      {"\xC0\x80", false},
      {"\xED\xBF\xBF", false},
  };
  for (const auto& c : cases) {
    for (size_t piece : {1, 2, 3, 64}) {
      TUtf8Check check;
      for (size_t i = 0; i < c.Text.size(); i += piece)
        CheckUtf8(check, c.Text.data() + i, std::min(piece, c.Text.size() - i));
      EXPECT_EQ(IsNonAsciiUtf8(check), c.NonAsciiUtf8)
          << testing::PrintToString(c.Text) << " in pieces of " << piece;
    }
  }
}

std::string DecodeUtf16InPieces(const std::string& bytes, bool bigEndian, size_t piece) {
  TUtf16Decoder decoder;
  decoder.BigEndian = bigEndian;
  std::string utf8;
  for (size_t i = 0; i < bytes.size(); i += piece)
    DecodeUtf16(decoder, bytes.data() + i, std::min(piece, bytes.size() - i), utf8);
  FinishUtf16(decoder, utf8);
  return utf8;
}

TEST(TextEncoding, DecodesUtf16OfEitherByteOrder) {
  const struct {
    std::string Little;  // the big-endian form is each code unit's bytes swapped
    std::string Utf8;
  } cases[] = {
      {std::string("a\0\n\0", 4), "a\n"},
      {std::string("\xE9\0\xAC\x20", 4), "\xC3\xA9\xE2\x82\xAC"},           // é €
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},             // a pair
      {std::string("\x3D\xD8" "a\0", 4), std::string{kUndecodable, 'a'}},  // lone high
      {std::string("\x00\xDE" "a\0", 4), std::string{kUndecodable, 'a'}},  // lone low
      {std::string("\x3D\xD8", 2), std::string{kUndecodable}},             // high at the end
      {std::string("a\0b", 3), std::string{'a', kUndecodable}},            // an odd byte
  };
  for (const auto& c : cases) {
    std::string big = c.Little;
    for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    for (size_t piece : {1, 3, 64}) {
      EXPECT_EQ(DecodeUtf16InPieces(c.Little, false, piece), c.Utf8)
          << testing::PrintToString(c.Little) << " in pieces of " << piece;
      EXPECT_EQ(DecodeUtf16InPieces(big, true, piece), c.Utf8)
          << testing::PrintToString(big) << " in pieces of " << piece;
    }
  }
}

}  // namespace
