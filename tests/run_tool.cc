#include "run_tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

TRunResult RunOnce(const std::string& line) {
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

// A command of the Windows build, "wine <program> ...", runs through the wine runner of the
// checks (scripts/wine-emulator.sh), which starts the program again when wine ended it
// before it ran. Its notes go to this test's own standard error, not into the output
// captured here.
std::string ThroughWineRunner(const std::string& command) {
  if (command.rfind("wine ", 0) != 0) return command;
  return "env WINE_EMULATOR_NOTES=/proc/" + std::to_string(getpid()) + "/fd/2 " +
         ShellQuote(WINE_EMULATOR) + command.substr(4);
}

}  // namespace

TRunResult RunTool(const std::string& command, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& shellPrefix,
                   const std::string& shellSuffix) {
  // `command` is shell text on purpose: it may be "wine /path/Vendle.exe".
  std::string line = "cd ";
  line += ShellQuote(workingDirectory);
  line += " && " + shellPrefix + " " + ThroughWineRunner(command);
  for (const std::string& arg : args) {
    line += ' ';
    line += ShellQuote(arg);
  }
  line += " </dev/null 2>&1" + shellSuffix;
  return RunOnce(line);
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
