// Wildcard matching of one file name against the last component of a mask, for systems
// whose directory search cannot do it.
#pragma once

#include <string>

// Both are UTF-8 as the system gives them. `*` matches any run of characters (also none),
// `?` exactly one character; a byte that is not part of well-formed UTF-8 counts as one
// character. Letters compare case-insensitively: ASCII and those of Windows-1252.
bool MatchesWildcard(const std::string& pattern, const std::string& name);
