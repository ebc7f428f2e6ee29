// Console output: every message of both tools is one whole line on standard output.
#pragma once

#include <string>

void WriteLine(const std::string& line);

// printf-style formatting into a string, for the messages that carry numbers and names.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
