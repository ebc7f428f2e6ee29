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

// The hash of the bytes of `name`, each first put through `form`.
template <typename TForm>
uint32_t HashBytes(std::string_view name, TForm form) {
  uint32_t hash = 0;
  for (char c : name)
    hash = hash * 131u +
           static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(form(c))));
  return hash;
}

}  // namespace

uint32_t HashName(const std::string& name) {
  return HashBytes(name, [](char c) { return c; });
}

uint32_t PathHash(std::string_view name) {
  // Every byte's normalised form, asked of the platform's casing once.
  static const std::string normalForm = [] {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
    return NormaliseName(bytes);
  }();
  return HashBytes(name, [](char c) { return normalForm[static_cast<unsigned char>(c)]; });
}
