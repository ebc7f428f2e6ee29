// Our Adler-32 must agree with zlib's for every length, alignment, starting value and
// byte pattern, including all-0xFF runs, which drive every partial sum to its maximum.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "extract/adler32.h"

TEST(Adler32, AgreesWithZlib) {
  std::mt19937 random(12345);
  std::vector<unsigned char> noise(3 << 20);
  for (unsigned char& byte : noise) byte = static_cast<unsigned char>(random());
  std::vector<unsigned char> ones(noise.size(), 0xFF);
  const size_t lengths[] = {0,    1,    31,   32,    33,         5535,     5536,
                            5537, 5600, 6000, 65536, 2052 * 32, 2052 * 64 + 17, 3 << 20};
  const uint32_t starts[] = {1, 0xFFF0FFF0, 0x12345678};
  for (const std::vector<unsigned char>* pattern : {&noise, &ones}) {
    for (size_t length : lengths) {
      for (size_t offset : {size_t{0}, size_t{1}, size_t{7}}) {
        if (offset + length > pattern->size()) continue;
        const unsigned char* data = pattern->data() + offset;
        for (uint32_t start : starts) {
          // zlib takes starting values only in range; 0xFFF0FFF0 sits right at its top.
          uint32_t expected = static_cast<uint32_t>(adler32_z(start, data, length));
          EXPECT_EQ(Adler32(start, data, length), expected)
              << "length " << length << " offset " << offset << " start " << start
              << (pattern == &ones ? " all 0xFF" : " noise");
        }
      }
    }
  }
}
