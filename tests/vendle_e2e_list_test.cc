// "/list": the lines of a real run, every entry read and inflated, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "byte_writer.h"
#include "pak_writer.h"
#include "vendle_e2e_support.h"

namespace {

using TLines = std::vector<std::string>;

// Two archives with entries in every state a run reports, known and unknown to the name
// file, and in a second directory the same with an output file that cannot be created.
struct VendleList : testing::Test {
  TTempDir Listed;
  TTempDir Extracted;

  void SetUp() override {
    std::string content = "compressible content, compressible content, compressible";
    std::vector<TPakEntry> entries = {
        PakEntry("sound/fx/door.wav", "stored bytes", false),
        PakEntry("past the end", "0123456789", false),
        PakEntry("damaged", content, true),
        PakEntry("blocked/inside.txt", "cannot be written", false),
        PakEntry("unknown", content, true),
        PakEntry("../outside.txt", "unsafe", false),
    };
    entries[1].Size = 1000;
    entries[2].Stored = ZlibCompress(content).substr(0, 20);
    for (const TTempDir* dir : {&Listed, &Extracted}) {
      ASSERT_TRUE(WriteFileBytes(*dir / "A.PAK", BuildPak(entries)));
      ASSERT_TRUE(WriteFileBytes(*dir / "B.PAK", std::string(8, '\0')));
      ASSERT_TRUE(WriteFileBytes(*dir / "names.txt",
                                 "sound/fx/door.wav\npast the end\ndamaged\nblocked/inside.txt\n"
                                 "../outside.txt\n"));
    }
    // A file where the real run needs a directory: its entry cannot be created.
    ASSERT_TRUE(WriteFileBytes(Extracted / "blocked", ""));
  }
};

TLines Without(TLines lines, const std::string& line) {
  lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
  return lines;
}

}  // namespace

TEST_F(VendleList, PrintsWhatARealRunPrintsWithoutTheWritingMessagesAndWritesNothing) {
  for (TLines options : {TLines{}, TLines{"/names=names.txt"},
                         TLines{"/names=names.txt", "/skipunknown"}, TLines{"/info"}}) {
    TLines real = {"*.PAK"}, list = {"*.PAK", "/LIST"};
    real.insert(real.end(), options.begin(), options.end());
    list.insert(list.end(), options.begin(), options.end());
    TLines realLines = RunVendle(Extracted.Path, real);
    // The real run hits every message, the output error too once the name file names the
    // blocked entry.
    for (const char* message : {"    read error", "    decompression error"})
      EXPECT_EQ(std::count(realLines.begin(), realLines.end(), message), 1) << message;
    EXPECT_EQ(std::count(realLines.begin(), realLines.end(), "    unsafe output name"),
              options.empty() || options[0] != "/names=names.txt" ? 0 : 1);
    EXPECT_EQ(std::count(realLines.begin(), realLines.end(), "    error opening output file"),
              options.empty() || options[0] != "/names=names.txt" ? 0 : 1);
    EXPECT_EQ(RunVendle(Listed.Path, list), Without(realLines, "    error opening output file"))
        << testing::PrintToString(options);
    EXPECT_EQ(TreeOf(Listed), (TLines{"A.PAK", "B.PAK", "names.txt"}));
  }
}

TEST_F(VendleList, CombinesWithAGeneratedNamesFileAndTheUsageRules) {
  EXPECT_EQ(RunVendle(Listed.Path, {"*.PAK", "/list", "/generatenames=g.txt", "/skipunknown"}),
            (TLines{"Usage: Vendle <PAKFiles>... [/names=<NameFile>]... [/skipunknown] "
                    "[/generatenames=<AdditionalNameFile>] [/list] [/info]"}));
  EXPECT_EQ(RunVendle(Listed.Path, {"/list"}), TLines{});
  EXPECT_EQ(RunVendle(Listed.Path, {"A.PAK", "/list", "/generatenames=g.txt"}),
            RunVendle(Extracted.Path, {"A.PAK"}));
  EXPECT_EQ(TreeOf(Listed), (TLines{"A.PAK", "B.PAK", "g.txt", "names.txt"}));
}
