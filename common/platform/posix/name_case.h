// Case-insensitive comparison of the UTF-8 names a POSIX system gives, the way Windows
// compares the same names: ASCII letters and the letters of Windows-1252 (é/É, š/Š, ÿ/Ÿ)
// fold, every other character stays, and a byte that is not part of well-formed UTF-8
// counts as one character of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The name with every letter upper-cased, still UTF-8 (bytes that do not decode kept as
// they are). Two names are equal but for case exactly when their forms are equal, and
// these forms compared byte by byte order names by code point, as an NTFS search does.
std::string UpperCaseUtf8(const std::string& name);

// A character of an upper-cased name: its code point, or kStrayByte plus the byte for a
// byte that does not decode.
constexpr uint32_t kStrayByte = 0x110000;
std::vector<uint32_t> UpperCaseCharacters(const std::string& name);
