#include "names/hash_name.h"

#include <algorithm>

#include "platform/platform.h"

std::string NormaliseName(const std::string& name) {
  std::string normalised = name;
  std::replace(normalised.begin(), normalised.end(), '/', '\\');
  AnsiUpperCase(normalised);
  return normalised;
}

namespace {

// The hash of the bytes of `name`, each first put through `form` (a byte's value as the
// hash takes it). Four bytes a step: h * 131^4 + the four bytes' terms gives the same value
// as four steps of h * 131 + b, without waiting on each multiplication in turn.
template <typename TForm>
uint32_t HashBytes(std::string_view name, TForm form) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const size_t size = name.size();
  const uint32_t p1 = 131u, p2 = p1 * p1, p3 = p2 * p1, p4 = p3 * p1;
  uint32_t hash = 0;
  size_t i = 0;
  for (; i + 4 <= size; i += 4)
    hash = hash * p4 + form(bytes[i]) * p3 + form(bytes[i + 1]) * p2 + form(bytes[i + 2]) * p1 +
           form(bytes[i + 3]);
  for (; i < size; ++i) hash = hash * p1 + form(bytes[i]);
  return hash;
}

// A byte as a signed 8-bit value, modulo 2^32.
uint32_t SignedByte(unsigned char b) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(b)));
}

}  // namespace

uint32_t HashName(const std::string& name) { return HashBytes(name, SignedByte); }

uint32_t PathHash(std::string_view name) {
  // Every byte's normalised form as the hash takes it, asked of the platform's casing once.
  struct TForms {
    uint32_t Of[256];
  };
  static const TForms forms = [] {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    const std::string normal = NormaliseName(bytes);
    TForms table{};
    for (int b = 0; b < 256; ++b) table.Of[b] = SignedByte(static_cast<unsigned char>(normal[b]));
    return table;
  }();
  return HashBytes(name, [](unsigned char b) { return forms.Of[b]; });
}
