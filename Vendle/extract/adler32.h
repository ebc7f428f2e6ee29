// The Adler-32 check of a zlib stream, computed 32 bytes at a time where the processor
// can (AVX2), else by zlib, whose own loop adds one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues `adler` (1 for a fresh check) over `length` bytes, exactly as zlib's adler32.
uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t length);
