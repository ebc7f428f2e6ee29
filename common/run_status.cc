/*
 * A single process-wide flag, set by every failure path here and never cleared, decides the exit
 * status.
 */
#include "run_status.h"

#include <atomic>

#include "console.h"
#include "platform/platform.h"

namespace {

std::atomic<bool> failed{false};

}  // namespace

// Relaxed order is enough: the flag publishes no other data, and joining a worker already makes
// its store visible.
void NoteFailure() { failed.store(true, std::memory_order_relaxed); }

void WriteFailure(const TConsole& console, const std::string& line) {
  NoteFailure();
  WriteLine(console, line);
}

void FailLine(std::vector<std::string>& lines, const std::string& line) {
  NoteFailure();
  lines.push_back(line);
}

TExitStatus WalkStatus() {
  return failed.load(std::memory_order_relaxed) ? esFailed : esSucceeded;
}

bool IsHelpRequest(const std::string& argument) {
  std::string lower = argument;
  AnsiLowerCase(lower);
  return lower == "--help" || lower == "-h" || lower == "/?" || lower == "/help";
}
