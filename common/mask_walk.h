// The batch frame both tools share: the files matching a mask are found once, then each
// is printed as a header line, opened, handed to the tool's handler and closed again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "platform/platform.h"
#include "protected_files.h"

// The per-file callback: the open file (at byte 0) and the name the tool asked for. A
// callable, so that a tool's handler carries the state of its run with it.
using TFileHandler = std::function<void(TFile& file, const std::string& name)>;

enum TPassedName {
  pnFoundName,  // the file name as the search found it, without directory
  pnFullPath,   // the directory prefix of the mask followed by the found name
};

// What one search of a mask found. The walk handles exactly these files, so a tool can
// protect all of them from its outputs before it creates the first one.
struct TMaskMatches {
  std::string Mask;  // as typed
  std::vector<TFoundFile> Files;
};

TMaskMatches FindMaskMatches(TFileSystem& fileSystem, const std::string& mask);

// Adds every file of `matches` that is still there to `protectedFiles`.
void ProtectMatches(const TMaskMatches& matches, TProtectedFiles& protectedFiles);

// Writes the no-match line for a search that found nothing to `console`; otherwise writes
// the header line of, opens and hands over every found file in turn.
void WalkFileMask(const TConsole& console, const TMaskMatches& matches, TOpenMode openMode,
                  TPassedName passedName, const TFileHandler& handler);
