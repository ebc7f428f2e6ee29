// Lines reach the terminal or pipe in the order written, in blocks (QueueConsoleLine);
// there is no separate error stream to interleave with. A Windows console gets its blocks
// from the platform layer as UTF-16.
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

// Standard output is the only channel there is: a failure to write to it has nowhere to be
// reported.
void PrintLine(const std::string& line) { QueueConsoleLine(line); }

void FlushLines() { FlushConsole(); }

void WriteLine(const TConsole& console, const std::string& line) {
  if (console.Route)
    console.Route(line);
  else
    PrintLine(line);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    (void)vsnprintf(text.data(), text.size(), format, again);  // the length is known
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}
