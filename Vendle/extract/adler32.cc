// Adler-32 of RFC 1950: s1 = 1 + the sum of the bytes, s2 = the sum of the successive s1
// values, both modulo 65521. Over a block of 32 bytes d[0..31] that starts with s1 and s2,
//   s1' = s1 + sum(d[i]),  s2' = s2 + 32 * s1 + sum((32 - i) * d[i]),
// so the vector loop keeps per-lane sums of the bytes and of the weighted bytes, and the
// sum of its byte sums before each block for the 32 * s1 term. Runs are short enough that
// no lane can overflow before the sums are reduced modulo 65521.
#include "extract/adler32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HAVE_ADLER32_AVX2 1
#endif

namespace {

constexpr uint32_t kBase = 65521;

#ifdef HAVE_ADLER32_AVX2

// The longest run of 32-byte blocks whose sums fit the 32-bit lanes. Per block, each lane
// of byte sums (_mm256_sad_epu8 fills four) grows by at most 8 * 255 = 2040, and each lane
// of weighted sums by at most 255 * (32 + 31 + 30 + 29) = 31110. The earlier sums grow
// fastest: after b blocks a lane holds at most 2040 * (0 + 1 + ... + (b - 1)) =
// 1020 * b * (b - 1), which is below 2^32 for b up to 2052. s1 and s2 are 64 bits wide and
// reduced after every run.
constexpr size_t kBlocksPerRun = 2052;

__attribute__((target("avx2"))) uint64_t SumLanes(__m256i v) {
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  uint64_t sum = 0;
  for (uint32_t lane : lanes) sum += lane;
  return sum;
}

__attribute__((target("avx2"))) uint32_t Adler32Avx2(uint32_t adler, const unsigned char* data,
                                                      size_t length) {
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,
                                           19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                           5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (length >= 32) {
    size_t blocks = std::min(length / 32, kBlocksPerRun);
    length -= blocks * 32;
    s2 += s1 * 32 * blocks;
    __m256i byteSums = zero, weightedSums = zero, earlierSums = zero;
    for (size_t b = 0; b < blocks; ++b, data += 32) {
      __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
      earlierSums = _mm256_add_epi32(earlierSums, byteSums);
      byteSums = _mm256_add_epi32(byteSums, _mm256_sad_epu8(bytes, zero));
      weightedSums = _mm256_add_epi32(
          weightedSums, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    s1 += SumLanes(byteSums);
    s2 += SumLanes(weightedSums) + 32 * SumLanes(earlierSums);
    s1 %= kBase;
    s2 %= kBase;
  }
  for (; length > 0; --length) {
    s1 += *data++;
    s2 += s1;
  }
  return static_cast<uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}

#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t length) {
#ifdef HAVE_ADLER32_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return Adler32Avx2(adler, data, length);
#endif
  return static_cast<uint32_t>(adler32_z(adler, data, length));
}
