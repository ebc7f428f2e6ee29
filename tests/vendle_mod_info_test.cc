// The banner read back from an executable's version record.
#include <gtest/gtest.h>

#include "byte_writer.h"
#include "elf_writer.h"
#include "mod_info.h"
#include "temp_dir.h"

static const char kUsEnglish[] = "\\VarFileInfo\\Translation=040904E4\n";

#ifdef _WIN32
#define SKIP_WITHOUT_ELF() GTEST_SKIP() << "a Windows build reads PE version resources"
#else
#define SKIP_WITHOUT_ELF() (void)0
#endif

TEST(GetModuleVersionText, BuildsTheBannerFromTheRecord) {
  SKIP_WITHOUT_ELF();
  const struct {
    const char* What;
    std::optional<std::string> Record;
    std::string Banner;
  } cases[] = {
      {"no record", std::nullopt, ""},
      {"empty record", std::string(), ""},
      {"both values",
       std::string(kUsEnglish) + "\\StringFileInfo\\040904E4\\InternalName=Vendle\n"
                                 "\\StringFileInfo\\040904E4\\FileVersion=1.2.3.4 (abc1234)\n",
       "Vendle 1.2.3.4 (abc1234)"},
      {"version without internal name",
       std::string(kUsEnglish) + "\\StringFileInfo\\040904E4\\FileVersion=1.2.3.4 (abc1234)\n",
       "1.2.3.4 (abc1234)"},
      {"internal name without version",
       std::string(kUsEnglish) + "\\StringFileInfo\\040904E4\\InternalName=Vendle\n", "Vendle"},
      {"strings without a translation table",
       "\\StringFileInfo\\040904E4\\InternalName=Vendle\n"
       "\\StringFileInfo\\040904E4\\FileVersion=1.2.3.4\n",
       ""},
      {"only the first of several translations",
       "\\VarFileInfo\\Translation=04070000 040904E4\n"
       "\\StringFileInfo\\040904E4\\InternalName=Second\n"
       "\\StringFileInfo\\040904E4\\FileVersion=2.0\n"
       "\\StringFileInfo\\04070000\\InternalName=First\n",
       "First"},
      {"spaces and controls trimmed at both ends only",
       std::string(kUsEnglish) + "\\StringFileInfo\\040904E4\\InternalName= \tVen dle\n"
                                 "\\StringFileInfo\\040904E4\\FileVersion=1.0 \x01\n",
       "Ven dle 1.0"},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir / "tool", BuildElf(c.Record)));
    EXPECT_EQ(GetModuleVersionText(dir / "tool"), c.Banner) << c.What;
  }
}

TEST(GetModuleVersionText, IsEmptyForFilesThatAreNoExecutable) {
  TTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "text", "\\VarFileInfo\\Translation=040904E4\n"));
  EXPECT_EQ(GetModuleVersionText(dir / "text"), "");
  EXPECT_EQ(GetModuleVersionText(dir / "missing"), "");
  EXPECT_EQ(GetModuleVersionText(dir.Path), "");
}
