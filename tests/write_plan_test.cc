// The write plan as a pure function: outputs, by their identities, in; waves out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "write_plan.h"

namespace {

// Folders by number; 0 is the current directory. Each identity names its folder, so that a
// case reads like the tree it stands for.
TFileIdentity Folder(uint64_t index) { return {1, index}; }

TOutputIdentity In(uint64_t folder, const char* foldedName) {
  return {Folder(folder), foldedName};
}

struct TCaseOutput {
  const char* Name;  // what the output was called, for the failure message
  TOutputIdentity Identity;
  std::vector<TOutputIdentity> Folders;
};

std::vector<TPlannedOutput> Planned(const std::vector<TCaseOutput>& outputs) {
  std::vector<TPlannedOutput> planned;
  for (const TCaseOutput& output : outputs)
    planned.push_back({output.Identity,
                       std::make_shared<const std::vector<TOutputIdentity>>(output.Folders)});
  return planned;
}

}  // namespace

TEST(WritePlan, CutsWavesWhereALaterOutputTouchesAFileOrFolderOfTheWave) {
  // Folder 1 is "a" in the current directory, 2 is "d", 3 is "d/x", 4 the folder "R" that
  // the link "L" leads to; "b" is bound onto "a" by a mount, so that it is folder 1; 6 is
  // the folder "clash" that the second output would make.
  const TOutputIdentity a = In(0, "A"), d = In(0, "D"), dx = In(2, "X"), r = In(0, "R"),
                        l = In(0, "L"), b = In(0, "B");
  const TFileIdentity linkedFile = {1, 99};
  const struct {
    const char* What;
    std::vector<TCaseOutput> Outputs;
    std::vector<size_t> Waves;
  } cases[] = {
      {"different files in different folders, one wave",
       {{"x.txt", In(0, "X.TXT"), {}}, {"a/x.txt", In(1, "X.TXT"), {a}},
        {"a/y.txt", In(1, "Y.TXT"), {a}}, {"d/x/y.txt", In(3, "Y.TXT"), {d, dx}}},
       {0, 0, 0, 0}},
      {"the same file again",
       {{"x.txt", In(0, "X.TXT"), {}}, {"y.txt", In(0, "Y.TXT"), {}},
        {"x.txt", In(0, "X.TXT"), {}}},
       {0, 0, 1}},
      {"the same file in another spelling",
       {{"Case/Name.txt", In(1, "NAME.TXT"), {a}}, {"CASE/NAME.TXT", In(1, "NAME.TXT"), {a}}},
       {0, 1}},
      {"a file, then a folder of that name",
       {{"clash", In(0, "CLASH"), {}}, {"clash/inner.txt", In(6, "INNER.TXT"), {In(0, "CLASH")}}},
       {0, 1}},
      {"a folder, then a file of that name",
       {{"d/x/y.txt", In(3, "Y.TXT"), {d, dx}}, {"d/x", dx, {d}}},
       {0, 1}},
      {"one folder through a link and as itself",
       {{"L/f.txt", In(4, "F.TXT"), {l}}, {"R/f.txt", In(4, "F.TXT"), {r}}},
       {0, 1}},
      {"one folder through a bind mount and as itself",
       {{"a/x.bin", In(1, "X.BIN"), {a}}, {"b/x.bin", In(1, "X.BIN"), {b}}},
       {0, 1}},
      {"two names of one file of several links",
       {{"h1", {linkedFile, ""}, {}}, {"p", In(0, "P"), {}}, {"h2", {linkedFile, ""}, {}}},
       {0, 0, 1}},
      {"the empty name twice in one folder, once in another",
       {{"a/", In(1, ""), {a}}, {"/", In(0, ""), {}}, {"a//", In(1, ""), {a}}},
       {0, 0, 1}},
      {"an output of an earlier wave holds no later one back",
       {{"x", In(0, "X"), {}}, {"y", In(0, "Y"), {}}, {"x", In(0, "X"), {}},
        {"y", In(0, "Y"), {}}, {"z", In(0, "Z"), {}}, {"y", In(0, "Y"), {}}},
       {0, 0, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    std::string names;
    for (const TCaseOutput& output : c.Outputs) names += std::string(" ") + output.Name;
    EXPECT_EQ(PlanWaves(Planned(c.Outputs)), c.Waves) << c.What << ":" << names;
  }
}

TEST(WritePlan, KnowsTheFilesNotWrittenYetUntilToldTheyAre) {
  TWritePlan plan;
  std::vector<TPlannedOutput> outputs =
      Planned({{"x", In(0, "X"), {}}, {"y", In(0, "Y"), {}}, {"x", In(0, "X"), {}}});
  for (const TPlannedOutput& output : outputs) PlanOutput(plan, output);
  // Both are unwritten, also the one of the earlier wave.
  EXPECT_TRUE(IsUnwrittenFile(plan, In(0, "X")));
  EXPECT_TRUE(IsUnwrittenFile(plan, In(0, "Y")));
  EXPECT_FALSE(IsUnwrittenFile(plan, In(0, "Z")));
  EXPECT_FALSE(IsUnwrittenFile(plan, In(1, "X")));
  ForgetWrittenOutputs(plan);
  EXPECT_FALSE(IsUnwrittenFile(plan, In(0, "X")));
  // What was written before holds nothing back: the same file again joins the wave.
  EXPECT_FALSE(PlanOutput(plan, outputs[0]));
  EXPECT_TRUE(PlanOutput(plan, outputs[0]));
}
