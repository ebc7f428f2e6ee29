/*
 * Builds synthetic file content of a requested length from a seeded generator. MakeContent picks
 * one appender per kind; each appender draws from the caller's TRandom, whose state moves on with
 * every draw, so what a call produces depends on the calls made before it. Text and tables also
 * share one word list that is built on first use. Appenders may run past the requested size by
 * part of their last unit, and MakeContent cuts the result to length.
 */
#include "workload_content.h"

#include <cstdio>
#include <vector>

uint64_t NextRandom(TRandom& random) {
  // The increment is odd, so the state visits all 2^64 values before it repeats, and a zero seed
  // works as well as another.
  uint64_t z = (random.State += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t RandomBelow(TRandom& random, uint32_t bound) {
  // Scales the top 32 bits instead of taking a remainder: with bound 4, top bits 0xC0000000 give
  // 3. The product of two 32-bit values cannot overflow 64 bits.
  return static_cast<uint32_t>((NextRandom(random) >> 32) * bound >> 32);
}

double RandomUnit(TRandom& random) {
  // Keeps 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53 and never
  // rounds up to 1.
  return static_cast<double>(NextRandom(random) >> 11) * (1.0 / 9007199254740992.0);
}

const char* ContentExtension(TContentKind kind) {
  // Indexed directly by kind: the order must follow TContentKind, and ckKindCount itself is not a
  // valid argument.
  static const char* const kExtensions[ckKindCount] = {".txt", ".csv", ".msh", ".tex", ".bik"};
  return kExtensions[kind];
}

namespace {

// A vocabulary of pronounceable made-up words, the same for every file, picked with a
// skew towards the first ones as in natural text.
const std::vector<std::string>& Vocabulary() {
  static const std::vector<std::string> words = [] {
    static const char* const kSyllables[] = {"ka", "ra", "mo", "len", "dra", "vel", "to",
                                             "si",  "an", "or", "ith", "un",  "bel", "mar",
                                             "ge",  "qu", "el", "zor", "ni",  "ta"};
    // A private generator, so building the list on first use takes no draws from the caller's
    // stream.
    TRandom random{0x5EED0F0CAB};
    std::vector<std::string> list;
    for (int i = 0; i < 600; ++i) {
      std::string word;
      int syllables = 1 + static_cast<int>(RandomBelow(random, 3));
      for (int s = 0; s < syllables; ++s) word += kSyllables[RandomBelow(random, 20)];
      list.push_back(word);
    }
    return list;
  }();
  return words;
}

const std::string& PickWord(TRandom& random) {
  const std::vector<std::string>& words = Vocabulary();
  double u = RandomUnit(random);
  // Cubing pulls picks to the front: half of the draws have u below 0.5 and so land in the first
  // 75 of 600 words. As u stays below 1, the index stays in range.
  return words[static_cast<size_t>(u * u * u * static_cast<double>(words.size()))];
}

void AppendText(TRandom& random, std::string& out, size_t size) {
  while (out.size() < size) {
    int sentenceWords = 4 + static_cast<int>(RandomBelow(random, 12));
    for (int w = 0; w < sentenceWords; ++w) {
      // A copy, because the capital below must not alter the shared vocabulary.
      std::string word = PickWord(random);
      if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      out += word;
      out += w + 1 < sentenceWords ? (RandomBelow(random, 9) == 0 ? ", " : " ") : ".";
    }
    out += RandomBelow(random, 4) == 0 ? "\r\n" : " ";
  }
}

void AppendTable(TRandom& random, std::string& out, size_t size) {
  out += "id,name,x,y,z,flags,weight\r\n";
  char row[160];
  for (uint32_t id = 1; out.size() < size; ++id) {
    int length = snprintf(row, sizeof row, "%u,%s_%s,%d,%d,%d,0x%04X,%u.%02u\r\n", id,
                          PickWord(random).c_str(), PickWord(random).c_str(),
                          static_cast<int>(RandomBelow(random, 4096)) - 2048,
                          static_cast<int>(RandomBelow(random, 512)),
                          static_cast<int>(RandomBelow(random, 4096)) - 2048,
                          RandomBelow(random, 16) << 4, RandomBelow(random, 100),
                          RandomBelow(random, 100));
    out.append(row, static_cast<size_t>(length));
  }
}

// Vertex-like records: three int16 coordinates that wander, a normal index, a colour.
void AppendRecords(TRandom& random, std::string& out, size_t size) {
  int16_t position[3] = {0, 0, 0};
  while (out.size() < size) {
    for (int16_t& p : position) {
      // Each step is -32 to 32.
      p = static_cast<int16_t>(p + static_cast<int>(RandomBelow(random, 65)) - 32);
      out.push_back(static_cast<char>(p & 0xFF));
      out.push_back(static_cast<char>(p >> 8 & 0xFF));
    }
    out.push_back(static_cast<char>(RandomBelow(random, 16)));
    out.push_back(static_cast<char>(0x80));
    out.push_back(static_cast<char>(0xFF));
    out.push_back(static_cast<char>(RandomBelow(random, 4) * 0x40));
  }
}

// Texture-like rows: each row repeats the one above with a quarter of its pixels nudged,
// the way smooth art compresses.
void AppendImage(TRandom& random, std::string& out, size_t size) {
  const size_t width = 256;
  size_t start = out.size();
  uint8_t pixel = static_cast<uint8_t>(RandomBelow(random, 256));
  while (out.size() < size) {
    size_t x = out.size() - start;
    // The first row has none above it, so it is a random walk in steps of -2 to 2, wrapping at 0
    // and 255.
    if (x < width) pixel = static_cast<uint8_t>(pixel + RandomBelow(random, 5) - 2);
    else {
      pixel = static_cast<uint8_t>(out[out.size() - width]);
      if (RandomBelow(random, 4) == 0)
        pixel = static_cast<uint8_t>(pixel + RandomBelow(random, 7) - 3);
    }
    out.push_back(static_cast<char>(pixel));
  }
}

void AppendBlob(TRandom& random, std::string& out, size_t size) {
  // Whole 8-byte draws while they fit, then one draw per leftover byte: size 20 takes two and then
  // four.
  while (out.size() + 8 <= size) {
    uint64_t value = NextRandom(random);
    out.append(reinterpret_cast<const char*>(&value), 8);
  }
  while (out.size() < size) out.push_back(static_cast<char>(NextRandom(random)));
}

}  // namespace

std::string MakeContent(TRandom& random, TContentKind kind, size_t size) {
  std::string out;
  // The slack covers the overshoot without reallocating: a sentence is at most 166 bytes, a table
  // row under 160.
  out.reserve(size + 200);
  switch (kind) {
    case ckText: AppendText(random, out, size); break;
    case ckTable: AppendTable(random, out, size); break;
    case ckRecords: AppendRecords(random, out, size); break;
    case ckImage: AppendImage(random, out, size); break;
    default: AppendBlob(random, out, size); break;
  }
  // May cut mid-sentence, mid-row or mid-record; a table of size 10 is just the start of its
  // header.
  out.resize(size);
  return out;
}
