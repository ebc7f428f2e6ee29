#include "generator/name_derivations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "names/hash_name.h"

const char* const kLanguageNames[kLanguageNameCount] = {
    "JAPANESE",   "CZECH", "RUSSIAN", "POLISH",  "BRAZILIAN", "ITALIAN",   "SPANISH",
    "GERMAN",     "FRENCH", "ENGLISH", "PORTUGUESE", "DUTCH", "SWEDISH",   "DANISH",
    "FINNISH",    "NORWEGIAN", "HUNGARIAN", "TURKISH", "KOREAN", "CHINESE"};

namespace {

// The short forms of those languages: two-letter codes, three-letter codes (both the
// bibliographic and the terminological one where they differ), and locales, a two-letter
// code and a region.
const char* const kLanguageCodes[] = {"JA", "CS", "RU", "PL", "PT", "IT", "ES",
                                      "DE", "FR", "EN", "NL", "SV", "DA", "FI",
                                      "NO", "NB", "HU", "TR", "KO", "ZH"};
const char* const kLanguageCodes3[] = {
    "JPN", "CES", "CZE", "RUS", "POL", "POR", "ITA", "SPA", "ESP", "DEU", "GER", "FRA",
    "FRE", "ENG", "NLD", "DUT", "SWE", "DAN", "FIN", "NOR", "HUN", "TUR", "KOR", "ZHO", "CHI"};
const char* const kLocales[][2] = {
    {"EN", "US"}, {"EN", "GB"}, {"DE", "DE"}, {"FR", "FR"}, {"FR", "CA"}, {"ES", "ES"},
    {"ES", "MX"}, {"IT", "IT"}, {"PL", "PL"}, {"RU", "RU"}, {"CS", "CZ"}, {"JA", "JP"},
    {"PT", "BR"}, {"PT", "PT"}, {"NL", "NL"}, {"SV", "SE"}, {"DA", "DK"}, {"FI", "FI"},
    {"NB", "NO"}, {"HU", "HU"}, {"TR", "TR"}, {"KO", "KR"}, {"ZH", "CN"}, {"ZH", "TW"}};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsStemBoundary(char c) { return IsSeparator(c) || c == '_' || c == '-' || c == '.'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The same for a word of the tables, without measuring it first.
bool SameWithoutCase(const char* word, std::string_view b) {
  size_t i = 0;
  for (; i < b.size(); ++i)
    if (word[i] == '\0' || AsciiUpper(word[i]) != AsciiUpper(b[i])) return false;
  return word[i] == '\0';
}

// `word` (upper-case) in the case of `used`: all lower, capitalised, or upper.
std::string InCaseOf(std::string_view word, std::string_view used) {
  bool restLower = true;
  for (size_t i = 1; i < used.size(); ++i) restLower = restLower && AsciiLower(used[i]) == used[i];
  std::string out(word);
  if (!restLower) return out;
  for (size_t i = 1; i < out.size(); ++i) out[i] = AsciiLower(out[i]);
  if (AsciiLower(used[0]) == used[0]) out[0] = AsciiLower(out[0]);
  return out;
}

// The pairs of first letters the words of a table start with, one bit per pair: most
// tokens are no language word, and their first two letters tell them apart at once.
struct TLetterPairs {
  uint32_t Bits[(26 * 26 + 31) / 32];
};

// The pair of `a` and `b` as a number below 26 * 26, or -1 when either is no ASCII letter.
int LetterPair(char a, char b) {
  a = AsciiUpper(a);
  b = AsciiUpper(b);
  if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z') return -1;
  return (a - 'A') * 26 + (b - 'A');
}

template <size_t N>
TLetterPairs LetterPairsOf(const char* const (&words)[N]) {
  TLetterPairs pairs{};
  for (const char* word : words) {
    const int pair = LetterPair(word[0], word[1]);
    pairs.Bits[pair / 32] |= 1u << (pair % 32);
  }
  return pairs;
}

// The index of `token` (two letters or more) in `words`, without regard to case, or -1.
// `pairs` is LetterPairsOf(words).
template <size_t N>
int IndexOf(const char* const (&words)[N], const TLetterPairs& pairs, std::string_view token) {
  const int pair = LetterPair(token[0], token[1]);
  if (pair < 0 || !(pairs.Bits[pair / 32] & (1u << (pair % 32)))) return -1;
  for (size_t i = 0; i < N; ++i)
    if (SameWithoutCase(words[i], token)) return static_cast<int>(i);
  return -1;
}

// `name` with [at, at + used) replaced by each of `words` but the one at `own`, in the case
// of what it replaces.
template <size_t N>
bool TakeEachOther(const std::string& name, size_t at, size_t used,
                   const char* const (&words)[N], int own, const TTakeName& take) {
  std::string_view text(name.data() + at, used);
  for (size_t i = 0; i < N; ++i)
    if (static_cast<int>(i) != own &&
        !take(name.substr(0, at) + InCaseOf(words[i], text) + name.substr(at + used)))
      return false;
  return true;
}

// A locale starting with the code at [at, at + 2): the code, "_" or "-", and a region.
bool LocaleVariants(const std::string& name, size_t at, const TTakeName& take) {
  if (name.size() - at < 5 || (name[at + 2] != '_' && name[at + 2] != '-') ||
      (name.size() - at > 5 && !IsStemBoundary(name[at + 5])))
    return true;
  std::string_view code(name.data() + at, 2), region(name.data() + at + 3, 2);
  int own = -1;
  for (size_t i = 0; i < sizeof kLocales / sizeof kLocales[0]; ++i)
    if (SameWithoutCase(kLocales[i][0], code) && SameWithoutCase(kLocales[i][1], region))
      own = static_cast<int>(i);
  if (own < 0) return true;
  for (size_t i = 0; i < sizeof kLocales / sizeof kLocales[0]; ++i)
    if (static_cast<int>(i) != own &&
        !take(name.substr(0, at) + InCaseOf(kLocales[i][0], code) + name[at + 2] +
              InCaseOf(kLocales[i][1], region) + name.substr(at + 5)))
      return false;
  return true;
}

}  // namespace

bool LanguageVariants(const std::string& name, const TTakeName& take) {
  static const TLetterPairs codes = LetterPairsOf(kLanguageCodes),
                            codes3 = LetterPairsOf(kLanguageCodes3),
                            names = LetterPairsOf(kLanguageNames);
  for (size_t at = 0; at < name.size();) {
    size_t end = at;
    while (end < name.size() && !IsStemBoundary(name[end])) ++end;
    std::string_view token(name.data() + at, end - at);
    const size_t used = end - at;
    if (used == 2) {
      int own = IndexOf(kLanguageCodes, codes, token);
      if (own >= 0 && !TakeEachOther(name, at, used, kLanguageCodes, own, take)) return false;
      if (!LocaleVariants(name, at, take)) return false;
    } else if (used == 3) {
      int own = IndexOf(kLanguageCodes3, codes3, token);
      if (own >= 0 && !TakeEachOther(name, at, used, kLanguageCodes3, own, take)) return false;
    } else if (used >= 5) {
      int own = IndexOf(kLanguageNames, names, token);
      if (own >= 0 && !TakeEachOther(name, at, used, kLanguageNames, own, take)) return false;
    }
    at = end + 1;
  }
  return true;
}

namespace {

std::string AsciiUpperCopy(const char* word) {
  std::string out = word;
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Where the last component starts.
size_t LastComponent(std::string_view name) {
  size_t i = name.size();
  while (i > 0 && !IsSeparator(name[i - 1])) --i;
  return i;
}

size_t ExtensionDot(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < LastComponent(name) ? std::string::npos : dot;
}

}  // namespace

std::string ExtensionOf(std::string_view name) {
  size_t dot = ExtensionDot(name);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

namespace {

// The extensions that tools turn into each other: a script names the source file, the
// archive holds what was made of it, or the other way round.
const char* const kConvertedExtensions[][6] = {
    {"tga", "bmp", "png", "jpg", "dds", nullptr},   {"wav", "ogg", "mp3", "adpcm", nullptr},
    {"lua", "luc", "lub", nullptr},                 {"hlsl", "fx", "fxo", "cso", nullptr},
    {"txt", "xml", "bin", nullptr}};

// The extensions of `own`'s group in kConvertedExtensions, none when it has none.
const char* const* ConvertedFrom(std::string_view own) {
  if (own.empty()) return nullptr;
  const char first = AsciiLower(own[0]);
  for (const auto& group : kConvertedExtensions)
    for (size_t i = 0; group[i] != nullptr; ++i)
      if (group[i][0] == first && SameWithoutCase(group[i], own)) return group;
  return nullptr;
}

}  // namespace

std::string TNameParts::Text() const {
  std::string text;
  text.reserve(Head.size() + Tail.size());
  return text.append(Head).append(Tail);
}

namespace {

// ExtensionVariants with each candidate handed on as the stem and the extension, its hash
// hash(stem) * 131^|extension| + hash(extension).
bool ExtensionVariantsHashed(const std::string& name, const std::vector<std::string>& extensions,
                             const TTakeHashedName& take) {
  size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return true;
  const std::string_view own = std::string_view(name).substr(dot + 1),
                         stem = std::string_view(name).substr(0, dot + 1);
  const uint32_t stemHash = PathHash(stem);
  auto takeWith = [&](std::string_view extension) {
    uint32_t power = 1;
    for (size_t i = 0; i < extension.size(); ++i) power *= 131u;
    return take({stem, extension}, stemHash * power + PathHash(extension));
  };
  for (const std::string& extension : extensions)
    if (!SameWithoutCase(extension, own) && !takeWith(extension)) return false;
  const char* const* group = ConvertedFrom(own);
  for (size_t i = 0; group != nullptr && group[i] != nullptr; ++i) {
    bool seen = SameWithoutCase(group[i], own);
    for (const std::string& extension : extensions) seen = seen || SameWithoutCase(extension, group[i]);
    if (!seen && !takeWith(InCaseOf(AsciiUpperCopy(group[i]), own))) return false;
  }
  return true;
}

}  // namespace

bool ExtensionVariants(const std::string& name, const std::vector<std::string>& extensions,
                       const TTakeName& take) {
  return ExtensionVariantsHashed(
      name, extensions, [&take](const TNameParts& parts, uint32_t) { return take(parts.Text()); });
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `name` with [at, at + width) replaced by every value from `from` to `to` (inclusive) but
// `own`, written in `width` digits, counting up. Each sibling's hash is formed from the
// hashes of its parts: (hash(prefix) * 131^width + hash(digits)) * 131^|suffix| +
// hash(suffix), digits being their own normal form.
// The receivers of a number counted through: one by one, or a run at a time.
struct TCountTakers {
  const TTakeHashedName& Take;
  const TTakeHashRun& TakeRun;
};

bool CountThrough(const std::string& name, size_t at, size_t width, size_t oldWidth,
                  int from, int to, int own, const TCountTakers& takers) {
  std::string sibling = name.substr(0, at) + std::string(width, '0') + name.substr(at + oldWidth);
  const std::string_view text(sibling);
  const uint32_t prefixHash = PathHash(text.substr(0, at));
  const uint32_t suffixHash = PathHash(text.substr(at + width));
  uint32_t widthPower = 1, suffixPower = 1;
  for (size_t i = 0; i < width; ++i) widthPower *= 131u;
  for (size_t i = at + width; i < sibling.size(); ++i) suffixPower *= 131u;
  const uint32_t head = prefixHash * widthPower;
  auto write = [&sibling, at, width](int value) {
    for (size_t i = 0, v = static_cast<size_t>(value); i < width; ++i, v /= 10)
      sibling[at + width - 1 - i] = static_cast<char>('0' + v % 10);
  };
  auto hashOf = [&sibling, at, width, head, suffixPower, suffixHash] {
    uint32_t digits = 0;
    for (size_t i = 0; i < width; ++i) digits = digits * 131u + static_cast<uint32_t>(sibling[at + i]);
    return (head + digits) * suffixPower + suffixHash;
  };
  if (!takers.TakeRun) {
    for (int value = from; value <= to; ++value) {
      if (value == own) continue;
      write(value);
      if (!takers.Take({sibling, {}}, hashOf())) return false;
    }
    return true;
  }
  // At most 1000 values of up to three digits.
  uint32_t hashes[1000];
  int16_t values[1000];
  size_t count = 0;
  for (int value = from; value <= to; ++value) {
    if (value == own) continue;
    write(value);
    values[count] = static_cast<int16_t>(value);
    hashes[count++] = hashOf();
  }
  return takers.TakeRun(hashes, count, [&](size_t i) {
    write(values[i]);
    return sibling;
  });
}

bool NumberedSiblingsHashed(const std::string& name, const TCountTakers& take,
                            const TTakeName& takePattern) {
  auto newPattern = [&](size_t at, size_t width, size_t oldWidth) {
    return !takePattern ||
           takePattern(name.substr(0, at) + std::string(width, '\0') + name.substr(at + oldWidth));
  };
  for (size_t at = LastComponent(name); at < name.size();) {
    if (!IsDigit(name[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < name.size() && IsDigit(name[end])) ++end;
    size_t width = end - at;
    if (width <= 3) {
      int own = 0;
      for (size_t i = at; i < end; ++i) own = own * 10 + (name[i] - '0');
      const int limit = width == 1 ? 10 : width == 2 ? 100 : 1000;
      if (newPattern(at, width, width) &&
          !CountThrough(name, at, width, width, 0, limit - 1, own, take))
        return false;
      // A family that grew a digit: from the top of its width (x_9, x_99) the values one
      // digit wider.
      if (own == limit - 1 && width < 3 && newPattern(at, width + 1, width) &&
          !CountThrough(name, at, width + 1, width, limit, limit * 10 - 1, -1, take))
        return false;
    }
    at = end;
  }
  return true;
}

bool NumberPatternsHashed(const std::string& name, const TCountTakers& take) {
  size_t at = name.find('%');
  if (at == std::string::npos || name.find('%', at + 1) != std::string::npos) return true;
  size_t end = at + 1;
  size_t width = 0;
  if (end + 1 < name.size() && name[end] == '0' && name[end + 1] >= '1' && name[end + 1] <= '3') {
    width = static_cast<size_t>(name[end + 1] - '0');
    end += 2;
  }
  if (end >= name.size() || (name[end] != 'd' && name[end] != 'i')) return true;
  ++end;
  if (width != 0) {
    const int limit = width == 1 ? 10 : width == 2 ? 100 : 1000;
    return CountThrough(name, at, width, end - at, 0, limit - 1, -1, take);
  }
  // Unpadded: each width in turn.
  for (size_t digits = 1, from = 0, to = 9; digits <= 3; ++digits, from = to + 1, to = to * 10 + 9)
    if (!CountThrough(name, at, digits, end - at, static_cast<int>(from), static_cast<int>(to), -1,
                      take))
      return false;
  return true;
}

// `take` for the derivations that have no hash of their own to give.
TTakeHashedName IgnoringHash(const TTakeName& take) {
  return [&take](const TNameParts& name, uint32_t) { return take(name.Text()); };
}

TTakeName Hashing(const TTakeHashedName& take) {
  return [&take](const std::string& name) { return take({name, {}}, PathHash(name)); };
}

}  // namespace

bool NumberedSiblings(const std::string& name, const TTakeName& take,
                      const TTakeName& takePattern) {
  const TTakeHashedName each = IgnoringHash(take);
  const TTakeHashRun none;
  return NumberedSiblingsHashed(name, {each, none}, takePattern);
}

bool NumberPatterns(const std::string& name, const TTakeName& take) {
  const TTakeHashedName each = IgnoringHash(take);
  const TTakeHashRun none;
  return NumberPatternsHashed(name, {each, none});
}

bool DeriveHashedName(const std::string& name, const std::vector<std::string>& extensions,
                      const TTakeHashedName& take, const TTakeName& takePattern,
                      const TTakeHashRun& takeRun) {
  const TTakeName hashing = Hashing(take);
  if (!LanguageVariants(name, hashing)) return false;
  size_t dot = ExtensionDot(name);
  if (dot != std::string::npos &&
      (!extensions.empty() ||
       ConvertedFrom(std::string_view(name).substr(dot + 1)) != nullptr) &&
      takePattern(name.substr(0, dot) + '\0' + std::to_string(extensions.size())) &&
      !ExtensionVariantsHashed(name, extensions, take))
    return false;
  const TCountTakers counted{take, takeRun};
  return NumberPatternsHashed(name, counted) && NumberedSiblingsHashed(name, counted, takePattern);
}

bool DeriveName(const std::string& name, const std::vector<std::string>& extensions,
                const TTakeName& take, const TTakeName& takePattern) {
  return DeriveHashedName(name, extensions, IgnoringHash(take), takePattern);
}

std::string FolderOf(const std::string& name) { return name.substr(0, LastComponent(name)); }

namespace {

// The components of `path` between separators, empty ones left out.
std::vector<std::string_view> ComponentsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

}  // namespace

bool RelativeToFolder(const std::string& name, const std::string& string, const TTakeName& take) {
  if (string.empty() || IsSeparator(string[0]) || string.find(':') != std::string::npos)
    return true;
  const std::string folder = FolderOf(name);
  if (folder.empty()) return true;
  const char separator = folder.back();
  const std::vector<std::string_view> folders = ComponentsOf(folder), parts = ComponentsOf(string);
  for (size_t depth = folders.size(); depth > 0; --depth) {
    std::vector<std::string_view> path(folders.begin(),
                                       folders.begin() + static_cast<std::ptrdiff_t>(depth));
    bool inside = true;
    for (std::string_view part : parts) {
      if (part == ".") continue;
      if (part != "..") {
        path.push_back(part);
      } else if (path.empty()) {
        inside = false;
        break;
      } else {
        path.pop_back();
      }
    }
    if (!inside || path.empty()) continue;
    std::string candidate(path[0]);
    for (size_t i = 1; i < path.size(); ++i) (candidate += separator) += path[i];
    if (!take(candidate)) return false;
  }
  return true;
}
