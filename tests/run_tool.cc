#include "run_tool.h"

#include <sys/wait.h>

#include <cstdio>

static std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

static TRunResult RunOnce(const std::string& line) {
  TRunResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, got);
  int status = pclose(pipe);
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Now and then, under load, wine ends a program with status 1 before the program has
// printed anything; a second start of the same command runs it. Neither tool exits with 1
// without a line printed first (its status 1 follows a failure message), and a program of
// ours that dies is given its exception's code (5 for an access violation, 3 for an
// abort), so only wine's own failure is run again, and said so.
static bool WineEndedItBeforeItRan(const std::string& command, const TRunResult& result) {
  return command.rfind("wine ", 0) == 0 && result.ExitStatus == 1 && result.Output.empty();
}

TRunResult RunTool(const std::string& command, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& shellPrefix,
                   const std::string& shellSuffix) {
  // `command` is shell text on purpose: it may be "wine /path/Vendle.exe".
  std::string line = "cd ";
  line += ShellQuote(workingDirectory);
  line += " && " + shellPrefix + " " + command;
  for (const std::string& arg : args) {
    line += ' ';
    line += ShellQuote(arg);
  }
  line += " </dev/null 2>&1" + shellSuffix;
  TRunResult result = RunOnce(line);
  for (int again = 0; again < 2 && WineEndedItBeforeItRan(command, result); ++again) {
    std::fprintf(stderr, "wine ended the program before it ran, status 1; started again: %s\n",
                 line.c_str());
    result = RunOnce(line);
  }
  return result;
}

TRunResult RunToolIntoHead(const std::string& command, const std::vector<std::string>& args,
                           const std::string& workingDirectory) {
  // The tool's status leaves through descriptor 3, a copy of the captured output taken
  // before the pipe into head replaces it.
  TRunResult piped = RunTool(command, args, workingDirectory, "exec 3>&1; {",
                             "; echo \"exit $?\" >&3; } | head -n 1");
  TRunResult result;
  for (const std::string& line : Lines(piped.Output)) {
    if (line.rfind("exit ", 0) == 0)
      result.ExitStatus = std::stoi(line.substr(5));
    else
      result.Output += line + "\n";
  }
  return result;
}
