// Console output: every message of both tools is one whole line on standard output.
#pragma once

#include <functional>
#include <string>

// Where the lines of a run go: to standard output, or, while Route is set, to the route. A
// tool whose work runs on worker threads routes the main thread's lines into its ordered
// pool, behind the lines of the work submitted before them. The run owns its console and
// hands it to what writes lines; it is set and used on the main thread only.
struct TConsole {
  std::function<void(const std::string&)> Route;  // empty: lines are printed
};

// Hands `line` to the console's route, or prints it when there is none.
void WriteLine(const TConsole& console, const std::string& line);

// Prints `line` to standard output, for the lines no route can reach. Lines are written in
// blocks: a block goes out when it is full, at FlushLines, and when the process ends.
void PrintLine(const std::string& line);

// Writes the lines printed so far: before the main thread waits (a pool's printer writes
// them then), or starts on something that takes a while, the user sees every line that is
// there.
void FlushLines();

// printf-style formatting into a string, for the messages that carry numbers and names.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
