// The banner of the Windows build: "/info" of Vendle.exe reads its VERSIONINFO resource,
// and the same program linked without one prints the empty line. Built only for the
// end-to-end run against the Windows build.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_tool.h"
#include "temp_dir.h"

namespace {

using TLines = std::vector<std::string>;

// Console lines keep the C runtime's text mode: each ends in CR LF.
TEST(VersionResource, BannerComesFromTheResource) {
  TTempDir dir;
  TRunResult run = RunTool(VENDLE_UNDER_TEST, {"/info"}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Output, EXPECTED_BANNER "\r\n");
}

// The program finds its own file and reads the resource through the wide calls, wherever
// it sits: in a folder whose name has no ANSI form, and deeper than 259 characters.
TEST(VersionResource, BannerComesFromTheResourceInAnyFolder) {
  TTempDir dir;
  std::string deep = dir.Path;
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  for (const std::string& folder : {dir / "Micha\xC5\x82", deep}) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VENDLE_EXE, folder + "/Vendle.exe");
    TRunResult run = RunTool("wine '" + folder + "/Vendle.exe'", {"/info"}, dir.Path);
    EXPECT_EQ(run.ExitStatus, 0) << folder;
    EXPECT_EQ(run.Output, EXPECTED_BANNER "\r\n") << folder;
  }
}

TEST(VersionResource, ProgramWithoutResourcePrintsTheEmptyLine) {
  TTempDir dir;
  TRunResult run = RunTool(VENDLE_WITHOUT_VERSION_UNDER_TEST, {"/info"}, dir.Path);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Output, "\r\n");
  // Otherwise it is the same program: the banner line, then the usage line.
  run = RunTool(VENDLE_WITHOUT_VERSION_UNDER_TEST, {"/info", "/skipunknown"}, dir.Path);
  EXPECT_EQ(Lines(run.Output),
            (TLines{"", "Usage: Vendle <PAKFiles>... [/names=<NameFile>]... [/skipunknown] "
                        "[/generatenames=<AdditionalNameFile>] [/list] [/info]"}));
}

}  // namespace
