// Running the built Vendle in a temporary directory and looking at what it left there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_tool.h"
#include "temp_dir.h"

// Runs Vendle with `args` in `directory` and returns its output lines; checks that it
// ended with one of its own statuses (0, 1 or 2).
std::vector<std::string> RunVendle(const std::string& directory,
                                   const std::vector<std::string>& args,
                                   const std::string& shellPrefix = "");

// Every file and directory below `dir` as a relative path with "/" separators, sorted;
// directories end with "/".
std::vector<std::string> TreeOf(const TTempDir& dir);

// The hash as the listing lines and generated names show it: eight uppercase hex digits.
std::string HexOf(uint32_t hash);
