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

TRunResult RunTool(const std::string& command, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& shellPrefix) {
  // `command` is shell text on purpose: it may be "wine /path/Vendle.exe".
  std::string line = "cd ";
  line += ShellQuote(workingDirectory);
  line += " && " + shellPrefix + " " + command;
  for (const std::string& arg : args) {
    line += ' ';
    line += ShellQuote(arg);
  }
  line += " </dev/null 2>&1";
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
