// Wildcard matching of one file name against the last component of a mask, for systems
// whose directory search cannot do it.
#pragma once

#include <string>

// `*` matches any run of bytes (also none), `?` exactly one byte; letters compare
// case-insensitively under the ANSI casing.
bool MatchesWildcard(const std::string& pattern, const std::string& name);
