// The banner: its rules over literal version records, and the record the platform layer
// reads for the running test program, which carries one of its own (version_probe.rc on
// Windows, version_probe.cc elsewhere), and for files that are no executable.
#include <gtest/gtest.h>

#include "byte_writer.h"
#include "mod_info.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

const TVersionTranslation kUsEnglish = {0x0409, 0x04E4};
const TVersionTranslation kGerman = {0x0407, 0x0000};

TEST(VersionBanner, FollowsTheFirstTranslation) {
  const struct {
    const char* What;
    TVersionRecord Record;
    std::string Banner;
  } cases[] = {
      {"empty record", {}, ""},
      {"both values",
       {{kUsEnglish}, {{kUsEnglish, {{"InternalName", "Vendle"}, {"FileVersion", "1.2.3.4 (abc1234)"}}}}},
       "Vendle 1.2.3.4 (abc1234)"},
      {"version without internal name",
       {{kUsEnglish}, {{kUsEnglish, {{"FileVersion", "1.2.3.4 (abc1234)"}}}}},
       "1.2.3.4 (abc1234)"},
      {"internal name without version",
       {{kUsEnglish}, {{kUsEnglish, {{"InternalName", "Vendle"}}}}},
       "Vendle"},
      {"a translation without a string table", {{kUsEnglish}, {}}, ""},
      {"strings without a translation table",
       {{}, {{kUsEnglish, {{"InternalName", "Vendle"}, {"FileVersion", "1.2.3.4"}}}}},
       ""},
      {"only the first of several translations",
       {{kGerman, kUsEnglish},
        {{kUsEnglish, {{"InternalName", "Second"}, {"FileVersion", "2.0"}}},
         {kGerman, {{"InternalName", "First"}}}}},
       "First"},
      {"spaces and controls trimmed at both ends only",
       {{kUsEnglish},
        {{kUsEnglish, {{"InternalName", " \tVen dle"}, {"FileVersion", "1.0 \x01"}}}}},
       "Ven dle 1.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionBanner(c.Record), c.Banner) << c.What;
}

TEST(GetOwnVersionText, UsesTheFirstTranslationOfTheRunningProgram) {
  // The second translation's table is complete; only the first one counts, and its
  // missing internal name leaves the file version alone, trimmed.
  EXPECT_EQ(GetOwnVersionText(), "2.0.0.0 (first)");
}

TEST(ReadVersionRecord, ReadsTheRunningProgram) {
  const TVersionTranslation german = {0x0407, 0x04E4};
  const TVersionRecord expected = {
      {german, kUsEnglish},
      {{kUsEnglish, {{"InternalName", "Second"}, {"FileVersion", "9.9.9.9 (second)"}}},
       {german, {{"FileVersion", " 2.0.0.0 (first)\t"}}}}};
  EXPECT_EQ(ReadVersionRecord(GetOwnExecutablePath()), expected);
}

TEST(GetModuleVersionText, IsEmptyForFilesThatAreNoExecutable) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "text", "\\VarFileInfo\\Translation=040904E4\n"));
  EXPECT_EQ(GetModuleVersionText(dir / "text"), "");
  EXPECT_EQ(GetModuleVersionText(dir / "missing"), "");
  EXPECT_EQ(GetModuleVersionText(dir.Path), "");
}

}  // namespace
