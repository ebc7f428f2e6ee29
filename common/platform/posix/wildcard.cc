// Greedy matching with one backtrack point: on a mismatch the last `*` takes one more
// character. That is enough for `*` and `?`, and it runs in O(pattern × name) at worst, so
// no mask can make a directory search slow. Names and patterns are compared as sequences of
// upper-cased characters, so a `?` never takes half of a multi-byte character.
#include "platform/posix/wildcard.h"

#include "platform/posix/name_case.h"

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  std::vector<uint32_t> p = UpperCaseCharacters(pattern), n = UpperCaseCharacters(name);
  size_t pi = 0, ni = 0;
  size_t starAt = std::string::npos, resumeAt = 0;
  while (ni < n.size()) {
    // A `*` in the pattern is always the wildcard, also where the name holds one.
    if (pi < p.size() && p[pi] == '*') {
      starAt = pi++;
      resumeAt = ni;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (starAt != std::string::npos) {
      pi = starAt + 1;
      ni = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
