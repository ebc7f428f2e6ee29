#include "walk_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console.h"
#include "output_lines.h"

TWalk CaptureWalk(const std::string& mask, TOpenMode openMode, TPassedName passedName) {
  TWalk walk;
  TFileSystemPtr files = NewFileSystem();  // each walk a run of its own
  FlushLines();  // nothing of an earlier test in the capture
  testing::internal::CaptureStdout();
  WalkFileMask(TConsole(), FindMaskMatches(*files, mask), openMode, passedName,
               [&walk](TFile& file, const std::string& name) {
                 char head[16];
                 size_t got = ReadBytes(file, head, sizeof head);
                 walk.Handled.push_back(name + "=" + std::string(head, got));
               });
  FlushLines();
  walk.Output = Lines(testing::internal::GetCapturedStdout());
  return walk;
}
