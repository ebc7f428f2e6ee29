/*
 * Starts the tool for the end-to-end tests and turns its console output, the tree it left and name
 * hashes into text they can compare whole.
 */
#include "vendle_e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> RunVendle(const std::string& directory,
                                   const std::vector<std::string>& args,
                                   const std::string& shellPrefix) {
  TRunResult result = RunTool(VENDLE_UNDER_TEST, args, directory, shellPrefix);
  // One of the tool's own statuses, never a crash; which one each outcome gives is
  // checked by the exit status tests.
  EXPECT_TRUE(result.ExitStatus >= 0 && result.ExitStatus <= 2)
      << result.ExitStatus << "\n" << result.Output;
  // Reached after a bad status too, since EXPECT_TRUE does not return.
  return Lines(result.Output);
}

std::vector<std::string> TreeOf(const TTempDir& dir) {
  std::vector<std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path)) {
    std::string relative = fs::relative(entry.path(), dir.Path).generic_string();
    // is_directory() follows links, so the second test keeps a link to a folder without the slash.
    tree.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
  }
  // Directory iteration has no specified order.
  std::sort(tree.begin(), tree.end());
  return tree;
}

std::string HexOf(uint32_t hash) {
  // Eight digits and the terminator: 0xABCD gives "0000ABCD".
  char text[9];
  snprintf(text, sizeof text, "%08X", hash);
  return text;
}
