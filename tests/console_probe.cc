// console_probe SCREEN PROGRAM [ARGUMENT...]: runs PROGRAM in the console the probe was
// started in, with the console's output code page set to 850, the OEM code page of a
// western console (where the ANSI bytes of "é" read "Ú"), waits for it, and writes what the
// console's screen buffer then shows below where the program started, one row per line in
// UTF-8 without trailing spaces, to the file SCREEN. Exits with 2 when it cannot. Test code
// of the Windows build: under wine a program started from a terminal has a console.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Quoted(const wchar_t* argument) { return L"\"" + std::wstring(argument) + L"\""; }

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (args == nullptr || count < 3 || !SetConsoleOutputCP(850) ||
      !GetConsoleScreenBufferInfo(console, &before))
    return 2;
  std::wstring commandLine = Quoted(args[2]);
  for (int i = 3; i < count; ++i) commandLine += L" " + Quoted(args[i]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  if (!GetConsoleScreenBufferInfo(console, &after)) return 2;
  std::string screen;
  for (SHORT y = before.dwCursorPosition.Y; y < after.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<size_t>(after.dwSize.X), L' ');
    DWORD got = 0;
    if (!ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), {0, y},
                                     &got))
      return 2;
    row.resize(got);
    row.erase(row.find_last_not_of(L' ') + 1);
    if (!row.empty()) {
      int size = static_cast<int>(row.size());
      int length = WideCharToMultiByte(CP_UTF8, 0, row.data(), size, nullptr, 0, nullptr, nullptr);
      std::string text(static_cast<size_t>(length), '\0');
      WideCharToMultiByte(CP_UTF8, 0, row.data(), size, text.data(), length, nullptr, nullptr);
      screen += text;
    }
    screen += '\n';
  }
  FILE* out = _wfopen(args[1], L"wb");
  if (out == nullptr) return 2;
  bool written = fwrite(screen.data(), 1, screen.size(), out) == screen.size();
  return fclose(out) == 0 && written ? 0 : 2;
}
