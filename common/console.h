// Console output: every message of both tools is one whole line on standard output.
#pragma once

#include <functional>
#include <string>

void WriteLine(const std::string& line);

// While a route is set, WriteLine hands its lines to it instead of printing them: a tool
// whose work runs on worker threads routes the main thread's lines into its ordered pool,
// behind the lines of the work submitted before them. An empty route prints again. Set and
// used on the main thread only.
void RouteLines(std::function<void(const std::string&)> route);

// Prints `line` to standard output whatever the route.
void PrintLine(const std::string& line);

// printf-style formatting into a string, for the messages that carry numbers and names.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
