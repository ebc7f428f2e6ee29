/*
 * Forms new names by replacing one piece of a known name: a language word, the extension or a
 * short run of digits. DeriveName runs these three steps in that order over the same name, and
 * each hands its candidates to the caller's `take`. A false from `take` is passed back up and ends
 * the work, while true means a step ran to its end, even with no candidate to offer.
 */
#include "name_derivations.h"

#include <cstddef>

const char* const kLanguageNames[10] = {"JAPANESE", "CZECH",   "RUSSIAN", "POLISH", "BRAZILIAN",
                                        "ITALIAN",  "SPANISH", "GERMAN",  "FRENCH", "ENGLISH"};

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

static bool IsStemBoundary(char c) { return IsSeparator(c) || c == '_' || c == '-' || c == '.'; }

static char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
static char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Needs `word` in upper case and `at` no greater than the name's length, since the unsigned
// subtraction would otherwise wrap.
static bool MatchesUpper(const std::string& name, size_t at, const std::string& word) {
  if (name.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiUpper(name[at + i]) != word[i]) return false;
  return true;
}

// `word` (upper-case) in the case of `used`: all lower, capitalised, or upper.
static std::string InCaseOf(const std::string& word, const std::string& used) {
  // The first letter is left out of this test and counts only when the rest is lower: "French"
  // gives "German", "french" gives "german", but "FRENCH" and "fRENCH" both give "GERMAN".
  bool restLower = true;
  for (size_t i = 1; i < used.size(); ++i) restLower = restLower && AsciiLower(used[i]) == used[i];
  std::string out = word;
  if (!restLower) return out;
  for (size_t i = 1; i < out.size(); ++i) out[i] = AsciiLower(out[i]);
  if (AsciiLower(used[0]) == used[0]) out[0] = AsciiLower(out[0]);
  return out;
}

bool LanguageVariants(const std::string& name, const TTakeName& take) {
  for (size_t at = 0; at < name.size(); ++at) {
    if (at > 0 && !IsStemBoundary(name[at - 1])) continue;
    const char first = AsciiUpper(name[at]);
    for (const char* language : kLanguageNames) {
      if (language[0] != first) continue;  // most names hold no language: the cheap test
      std::string word = language;
      if (!MatchesUpper(name, at, word)) continue;
      size_t end = at + word.size();
      // The match must end at a boundary or at the end of the name: "english_ui" passes,
      // "englishman" does not.
      if (end < name.size() && !IsStemBoundary(name[end])) continue;
      std::string used = name.substr(at, word.size());
      for (const char* other : kLanguageNames) {
        if (other == language) continue;
        if (!take(name.substr(0, at) + InCaseOf(other, used) + name.substr(end))) return false;
      }
    }
  }
  return true;
}

// Where the last component starts.
static size_t LastComponent(const std::string& name) {
  size_t i = name.size();
  while (i > 0 && !IsSeparator(name[i - 1])) --i;
  return i;
}

static size_t ExtensionDot(const std::string& name) {
  size_t dot = name.rfind('.');
  // A dot before the last component belongs to a folder: "v1.2/readme" has no extension.
  return dot == std::string::npos || dot < LastComponent(name) ? std::string::npos : dot;
}

std::string ExtensionOf(const std::string& name) {
  size_t dot = ExtensionDot(name);
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

static bool SameWithoutCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool ExtensionVariants(const std::string& name, const std::vector<std::string>& extensions,
                       const TTakeName& take) {
  size_t dot = ExtensionDot(name);
  if (dot == std::string::npos) return true;
  std::string own = name.substr(dot + 1), stem = name.substr(0, dot + 1);
  for (const std::string& extension : extensions)
    if (!SameWithoutCase(extension, own) && !take(stem + extension)) return false;
  return true;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool NumberedSiblings(const std::string& name, const TTakeName& take,
                      const TTakeName& takePattern) {
  for (size_t at = LastComponent(name); at < name.size();) {
    if (!IsDigit(name[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < name.size() && IsDigit(name[end])) ++end;
    size_t width = end - at;
    // The width is tested first, so a run of four or more digits never offers a pattern. "a07.x"
    // and "a12.x" offer the same one, so a caller that remembers patterns counts their sequence
    // through once.
    if (width <= 3 && (!takePattern || takePattern(name.substr(0, at) + std::string(width, '\0') +
                                                   name.substr(end)))) {
      std::string sibling = name;
      int own = 0;
      for (size_t i = at; i < end; ++i) own = own * 10 + (name[i] - '0');
      int limit = width == 1 ? 10 : width == 2 ? 100 : 1000;
      for (int value = 0; value < limit; ++value) {
        if (value == own) continue;
        // Digits are written from the right and zeros fill the width: 5 in a run of two gives
        // "05".
        for (size_t i = 0, v = static_cast<size_t>(value); i < width; ++i, v /= 10)
          sibling[end - 1 - i] = static_cast<char>('0' + v % 10);
        if (!take(sibling)) return false;
      }
    }
    // Runs are varied one at a time: "a1_2" gives "a0_2" and "a1_0" but never "a0_0".
    at = end;
  }
  return true;
}

bool DeriveName(const std::string& name, const std::vector<std::string>& extensions,
                const TTakeName& take, const TTakeName& takePattern) {
  if (!LanguageVariants(name, take)) return false;
  size_t dot = ExtensionDot(name);
  // The empty list is tested first, so no stem is offered while there is nothing to try. A refused
  // pattern skips only the extension variants; the numbered siblings still follow.
  if (dot != std::string::npos && !extensions.empty() &&
      takePattern(name.substr(0, dot) + '\0' + std::to_string(extensions.size())) &&
      !ExtensionVariants(name, extensions, take))
    return false;
  return NumberedSiblings(name, take, takePattern);
}
