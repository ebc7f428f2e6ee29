// Which outputs may be written alongside those in flight: files in shared folders and one
// file twice may (the pool's key orders the latter); a file where a folder is being made, a
// folder where a file is being written, and a folder in another case may not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputs_in_flight.h"

TEST(OutputsInFlight, RefusesOnlyWhatDependsOnTheOrder) {
  const struct {
    std::vector<std::string> InFlight;
    std::string Path;
    bool Alongside;
  } cases[] = {
      {{"a/b.txt"}, "a/c.txt", true},
      {{"a/b/c.txt"}, "a/b/d/e.txt", true},
      {{"a/b.txt"}, "a/b.txt", true},
      {{"a/b.txt"}, "A/B.TXT", false},  // folder "A" where "a" is being made
      {{"x.txt"}, "X.TXT", true},       // one key: ordered by the pool
      {{"clash"}, "clash/inner.txt", false},
      {{"CLASH"}, "clash/inner.txt", false},
      {{"deep/x/y.txt"}, "deep/x", false},
      {{"deep/x/y.txt"}, "DEEP/X", false},
      {{"deep/x/y.txt"}, "deep", false},
      {{"deep/x/y.txt"}, "deep/xy", true},
      {{}, "top.txt", true},
  };
  for (const auto& c : cases) {
    TOutputsInFlight outputs;
    for (const std::string& path : c.InFlight) ASSERT_TRUE(AddOutputInFlight(outputs, path));
    TOutputsInFlight before = outputs;
    EXPECT_EQ(AddOutputInFlight(outputs, c.Path), c.Alongside) << c.Path;
    if (!c.Alongside) {  // nothing added
      EXPECT_EQ(outputs.Files, before.Files) << c.Path;
      EXPECT_EQ(outputs.Directories, before.Directories) << c.Path;
    }
  }
}
