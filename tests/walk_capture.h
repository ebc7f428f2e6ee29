// The mask walk run in the test process, with a view of the file system of its own and a
// handler that records what it was given, for the tests of the walk on either system.
#pragma once

#include <string>
#include <vector>

#include "mask_walk.h"

struct TWalk {
  std::vector<std::string> Output;   // the lines the walk printed
  std::vector<std::string> Handled;  // one "name=first bytes of the file" line per call
};

TWalk CaptureWalk(const std::string& mask, TOpenMode openMode, TPassedName passedName);
