// How a run ends, as its exit status tells a script: every file, entry and track handled,
// something failed, or the run could not start. What the tools print does not change with
// it; the status only sums it up.
#pragma once

#include <string>
#include <vector>

#include "console.h"

enum TExitStatus {
  esSucceeded = 0,   // nothing failed
  esFailed = 1,      // a failure message was printed, or a write failed
  esNotStarted = 2,  // wrong arguments, or an input the run needs first cannot be had
};

// Marks the run as failed. Called where a failure message is produced, on whichever thread
// produces it, so the status does not depend on how the work was spread over threads.
void NoteFailure();

// A failure message: written to the console on the main thread (WriteLine), or added to
// the lines of a job on a worker; either way the run is marked as failed.
void WriteFailure(const TConsole& console, const std::string& line);
void FailLine(std::vector<std::string>& lines, const std::string& line);

// esFailed once NoteFailure has been called, esSucceeded before.
TExitStatus WalkStatus();

// True for an argument that asks for help: "--help", "-h", "/?" or "/help" in any case,
// as the whole argument.
bool IsHelpRequest(const std::string& argument);
