// Greedy matching with one backtrack point: on a mismatch the last `*` takes one more byte.
// That is enough for `*` and `?`, and it runs in O(pattern × name) at worst, so no mask can
// make a directory search slow.
#include "wildcard.h"

#include "platform.h"

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  std::string p = pattern, n = name;
  AnsiUpperCase(p);
  AnsiUpperCase(n);
  size_t pi = 0, ni = 0;
  size_t starAt = std::string::npos, resumeAt = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starAt = pi++;
      resumeAt = ni;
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
