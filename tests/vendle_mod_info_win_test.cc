// The banner read from a real VERSIONINFO resource: this test program carries one
// (version_probe.rc) whose first translation has a file version but no internal name.
// Built and run only in the Windows build.
#include <gtest/gtest.h>

#include "mod_info.h"
#include "platform.h"

namespace {

TEST(GetOwnVersionText, UsesTheFirstTranslationOfTheResource) {
  // The second translation's table is complete; only the first one counts, and its
  // missing internal name leaves the file version alone, trimmed.
  EXPECT_EQ(GetOwnVersionText(), "2.0.0.0 (first)");
}

TEST(GetOwnVersionText, ReadsTheRunningProgram) {
  std::string path = GetOwnExecutablePath();
  ASSERT_GE(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  std::vector<char> record;
  ASSERT_NE(GetVersionRecordSize(path), 0u);
  ASSERT_TRUE(ReadVersionRecord(path, record));
  std::string value;
  ASSERT_TRUE(QueryVersionValue(record, "\\VarFileInfo\\Translation", value));
  // Language in the low half, code page in the high half, little-endian, two entries.
  EXPECT_EQ(value, std::string("\x07\x04\xE4\x04\x09\x04\xE4\x04", 8));
  EXPECT_FALSE(QueryVersionValue(record, "\\StringFileInfo\\040704E4\\InternalName", value));
}

}  // namespace
