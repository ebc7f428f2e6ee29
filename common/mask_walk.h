// The batch frame both tools share: every file matching a mask is printed as a header
// line, opened, handed to the tool's handler and closed again.
#pragma once

#include <functional>
#include <string>

#include "platform.h"

// The per-file callback: the open file (at byte 0) and the name the tool asked for. A
// callable, so that a tool's handler carries the state of its run with it.
using TFileHandler = std::function<void(TFile& file, const std::string& name)>;

enum TPassedName {
  pnFoundName,  // the file name as the search found it, without directory
  pnFullPath,   // the directory prefix of the mask followed by the found name
};

void WalkFileMask(const std::string& mask, TOpenMode openMode, TPassedName passedName,
                  const TFileHandler& handler);
