// Runs a built tool the way a user does, in a given working directory, and captures what
// it prints. The tool's command comes from the build (a path, or a runner such as wine
// followed by a path), so the same end-to-end tests can drive another build of it.
#pragma once

#include <string>
#include <vector>

#include "output_lines.h"

struct TRunResult {
  std::string Output;  // standard output and standard error, as printed
  int ExitStatus = -1;
};

// `shellPrefix` is put in front of the command as shell text, for example "ulimit -f 1;",
// and `shellSuffix` after its redirections.
TRunResult RunTool(const std::string& command, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& shellPrefix = "",
                   const std::string& shellSuffix = "");

// Runs the tool with its output piped into `head -n 1`, a reader that goes away after the
// first line: `Output` is what head printed, `ExitStatus` the tool's own.
TRunResult RunToolIntoHead(const std::string& command, const std::vector<std::string>& args,
                           const std::string& workingDirectory);
