// Lines go through stdio's buffer and reach the terminal or pipe in the order written;
// there is no separate error stream to interleave with. A Windows console gets each line
// from the platform layer instead, as UTF-16; it never gets bytes through stdio, so the two
// cannot interleave either.
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

void PrintLine(const std::string& line) {
  // Standard output is the only channel there is: a failure to write to it has nowhere
  // to be reported.
  if (WriteConsoleLine(line)) return;
  std::string bytes = AnsiOfSystemText(line);
  (void)fwrite(bytes.data(), 1, bytes.size(), stdout);
  (void)fputc('\n', stdout);
}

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
