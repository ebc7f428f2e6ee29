// The platform layer on Windows: the system's own directory search, file handles with
// share modes, the ANSI casing of the active code page, the console and the version
// resource of an executable. Paths and lines are UTF-8, as on POSIX, and every call that
// takes a name is a wide one: arguments come from the wide command line, a found file is
// opened by the exact name the search gave, every file is reached by its full "\\?\" path
// so that no component is read again, and text leaves the program in the ANSI code page
// (files, pipes) or as UTF-16 (the console).
#include "platform/platform.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "little_endian.h"
#include "platform/console_block.h"

// Both tools expand `*` and `?` themselves, through the directory search; the C runtime
// must hand the mask over as typed instead of globbing it into file names.
extern "C" {
int _dowildcard = 0;
}

namespace {

HANDLE AsHandle(const TFile& file) { return reinterpret_cast<HANDLE>(file.Handle); }

intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

// The outputs open for writing. The console's control handler runs on a thread of its own,
// so a lock guards them; the handler keeps it until the process has ended, so no output is
// recorded or given back meanwhile. Before it marks them, it waits (at most a second) for
// the outputs being created at that moment, between CreateFileW and their record.
struct TOpenOutputs {
  std::mutex Lock;
  std::vector<HANDLE> Handles;
  std::atomic<int> Opening{0};
  std::atomic<bool> Interrupted{false};
};

TOpenOutputs& OpenOutputs() {
  static TOpenOutputs outputs;
  return outputs;
}

// A non-null OutputRecord: the handle is in OpenOutputs.
char recordedOutput;

// Around the creation of an output and its record. Once the run is interrupted nothing is
// created any more: the thread waits for the end. (The count goes up before the flag is
// looked at, as the handler sets the flag before it looks at the count.)
void StartOpening() {
  TOpenOutputs& outputs = OpenOutputs();
  outputs.Opening.fetch_add(1);
  if (outputs.Interrupted.load()) {
    outputs.Opening.fetch_sub(1);
    Sleep(INFINITE);
  }
}

void EndOpening() { OpenOutputs().Opening.fetch_sub(1); }

void RecordOutput(TFile& file) {
  TOpenOutputs& outputs = OpenOutputs();
  std::lock_guard<std::mutex> hold(outputs.Lock);
  outputs.Handles.push_back(AsHandle(file));
  file.OutputRecord = &recordedOutput;
}

void ForgetOutput(TFile& file) {
  if (file.OutputRecord == nullptr) return;
  TOpenOutputs& outputs = OpenOutputs();
  std::lock_guard<std::mutex> hold(outputs.Lock);
  auto at = std::find(outputs.Handles.begin(), outputs.Handles.end(), AsHandle(file));
  if (at != outputs.Handles.end()) {
    *at = outputs.Handles.back();
    outputs.Handles.pop_back();
  }
  file.OutputRecord = nullptr;
}

// Ctrl-C and Ctrl-Break end the run with 130, the console closed (or the session ending)
// with 143, the statuses a POSIX shell gives a program ended by SIGINT and SIGTERM. Every
// output open for writing is marked to be deleted when its handle closes, which ending the
// process does for all of them.
// Standard output, as the console's block is written to it (defined below).
void WriteOutput(const char* bytes, size_t count);

BOOL WINAPI RemoveOutputsAndEnd(DWORD event) {
  UINT status = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 143;
  TOpenOutputs& outputs = OpenOutputs();
  outputs.Interrupted.store(true);
  for (int wait = 0; wait < 1000 && outputs.Opening.load() > 0; ++wait) Sleep(1);
  outputs.Lock.lock();  // never given back
  for (HANDLE handle : outputs.Handles) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  // The handler runs on a thread of its own: it waits for a write of the block under way.
  WriteConsoleBlockOnInterrupt(WriteOutput);
  TerminateProcess(GetCurrentProcess(), status);
  return TRUE;
}

}  // namespace

// A console program without interaction: a drive without a medium or a missing file must
// fail the call that touched it, never stop the run with a dialog box.
void PrepareProcess() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(RemoveOutputsAndEnd, TRUE);
  FlushConsoleWhenTheProcessEnds();
}

bool IsPathDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }


std::string NativePath(const std::string& path) { return path; }

namespace {

std::wstring WideOfCodePage(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

// The tools' text (UTF-8) as UTF-16 for the wide functions, and back.
std::wstring WideOf(const std::string& text) { return WideOfCodePage(CP_UTF8, text); }

std::string Utf8Of(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int size = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The ANSI form of a text in UTF-16. Without best-fit substitutes: a
// character that the code page lacks becomes "?", never a look-alike such as "." for a
// fullwidth dot, which would name another file. A UTF-8 code page takes neither the flag
// nor a default character, and lacks no character.
std::string AnsiOf(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  bool utf8 = GetACP() == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  int size = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_ACP, flags, wide.data(), size, text.data(), length, fallback, nullptr);
  return text;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Without memory for the split line, the C runtime's ANSI one is all there is.
    for (int i = 1; i < argc; ++i) args.push_back(Utf8Of(WideOfCodePage(CP_ACP, argv[i])));
    return args;
  }
  for (int i = 1; i < count; ++i) args.push_back(Utf8Of(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The full path of `path` in the form that the wide functions take as it is: "\\?\" and the
// absolute path, so that nothing in it is read again (a trailing dot or space dropped, a
// device name in any folder, a "." or ".." resolved). A path the user typed is made full by
// the system's own rules first, as every program reads it; what the tools join to it (found
// names, output names past their rules) stays exactly as it is. A device (NUL, COM1) keeps
// the "\\.\" form the system gives it, and the open refuses it as no disk file.
std::wstring LongPath(const std::wstring& path) {
  if (StartsWith(path, L"\\\\?\\")) return path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;  // the call that uses it fails then
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  // "\\.\C:\x" is a path on a drive, "\\.\NUL" a device.
  bool onDrive = full.size() >= 7 && full[5] == L':' && full[6] == L'\\';
  if (StartsWith(full, L"\\\\.\\")) return onDrive ? L"\\\\?\\" + full.substr(4) : full;
  if (StartsWith(full, L"\\\\?\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

std::wstring LongPathOf(const std::string& path) { return LongPath(WideOf(path)); }

}  // namespace

// Win32 path parsing drops trailing dots and spaces from a component, reads a ":" as a
// drive or the start of an alternate data stream, and maps the DOS device names to their
// devices in every directory, with any extension and with trailing spaces before it.
// COM and LPT take the digits 0 to 9 and the superscripts 1, 2 and 3 of Latin-1.
bool IsSpecialPathComponent(const std::string& component) {
  if (component.find(':') != std::string::npos) return true;
  if (component.find_first_not_of(". ") == std::string::npos)
    return std::count(component.begin(), component.end(), '.') >= 2;
  std::wstring base = WideOf(component.substr(0, component.find('.')));
  base.erase(base.find_last_not_of(L' ') + 1);
  if (!base.empty()) CharUpperBuffW(base.data(), static_cast<DWORD>(base.size()));
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices)
    if (base == device) return true;
  if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0))
    return false;
  wchar_t number = base[3];
  return (number >= L'0' && number <= L'9') || number == L'\u00B9' || number == L'\u00B2' ||
         number == L'\u00B3';
}

namespace {

// The search attributes: read-only, hidden, system, volume label and archive. The search
// itself returns every entry; one that carries a special attribute outside the set is left
// out, and with this set that is the directory bit alone.
const DWORD kSearchAttributes = 0x2F;
const DWORD kVolumeLabel = 0x08;
const DWORD kExcludedAttributes =
    ~kSearchAttributes &
    (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabel | FILE_ATTRIBUTE_DIRECTORY);

}  // namespace

std::vector<TFoundFile> FindFiles(TFileSystem&, const std::string& mask) {
  std::vector<TFoundFile> files;
  WIN32_FIND_DATAW found;
  // The search reads the mask as typed; its matches are found in the directory that the
  // prefix names by the same rules, and are reached there by their exact names.
  HANDLE search = FindFirstFileW(WideOf(mask).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  std::string prefix = mask.substr(0, DirectoryPrefixLength(mask));
  std::wstring directory = LongPathOf(prefix.empty() ? "." : prefix);
  if (directory.empty() || directory.back() != L'\\') directory += L'\\';
  do {
    if ((found.dwFileAttributes & kExcludedAttributes) == 0)
      files.push_back({Utf8Of(found.cFileName), directory + found.cFileName});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

namespace {

bool IdentityOfHandle(HANDLE handle, TFileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity = {info.dwVolumeSerialNumber,
              uint64_t{info.nFileIndexHigh} << 32 | uint64_t{info.nFileIndexLow}};
  return true;
}

}  // namespace

bool GetFileIdentity(const TFile& file, TFileIdentity& identity) {
  return IdentityOfHandle(AsHandle(file), identity);
}

namespace {

bool IdentityOfPath(const std::wstring& path, TFileIdentity& identity) {
  // Without any access asked for, and sharing everything: this opens even a file that
  // another program holds open, and reads nothing.
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileType(handle) == FILE_TYPE_DISK && IdentityOfHandle(handle, identity);
  CloseHandle(handle);
  return known;
}

}  // namespace

bool GetPathIdentity(TFileSystem&, const std::string& path, TFileIdentity& identity) {
  return IdentityOfPath(LongPathOf(path), identity);
}

bool GetFoundFileIdentity(const TFoundFile& found, TFileIdentity& identity) {
  return IdentityOfPath(found.Path, identity);
}

bool GetFoundFileSize(const TFoundFile& found, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(found.Path.c_str(), GetFileExInfoStandard, &data)) return false;
  size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

namespace {

// Only disk files are read and written: a device or a pipe (CON, NUL, \\.\pipe\name) would
// block the run or swallow what it writes.
bool IsDiskFile(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

bool OpenInput(const std::wstring& path, TOpenMode mode, TFile& file) {
  CloseFile(file);
  // Denying write keeps an archive from changing under its reader; a stream is read with
  // the sharing that any other reader or writer may also have, the right to delete
  // included, which every output is opened with (so that an interrupted run can remove
  // it): a track refused because its name is a stream still to come must not keep that
  // stream from being opened.
  DWORD share = mode == omReadDenyWrite
                    ? FILE_SHARE_READ
                    : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (!IsDiskFile(handle)) {
    CloseHandle(handle);
    return false;
  }
  file.Handle = FromHandle(handle);
  return true;
}

}  // namespace

bool OpenInputFile(TFileSystem&, const std::string& path, TOpenMode mode, TFile& file) {
  return OpenInput(LongPathOf(path), mode, file);
}

bool OpenFoundFile(const TFoundFile& found, TOpenMode mode, TFile& file) {
  return OpenInput(found.Path, mode, file);
}

namespace {

// Creates the output `path` or opens the one there for writing, without truncating it:
// the file is emptied only once it is known to be a disk file that the run does not read.
// Others may read it meanwhile, but not write. The right to delete it lets an interrupted
// run remove it; a file that another program holds open without sharing that right is
// still written, only not removed.
HANDLE CreateOutputHandle(const std::wstring& path, DWORD attributes) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE &&
      (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED))
    handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         attributes, nullptr);
  return handle;
}

// An output created under StartOpening that passed its checks: recorded, so that an
// interrupted run removes it from here on, and then truncated.
bool TakeOutput(HANDLE handle, TFile& file) {
  file.Handle = FromHandle(handle);
  RecordOutput(file);
  EndOpening();
  if (!SetEndOfFile(handle)) {
    CloseFile(file);
    return false;
  }
  return true;
}

bool RefuseOutput(HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  EndOpening();
  return false;
}

}  // namespace

bool OpenOutputFile(TFileSystem&, const std::string& path, TFile& file,
                    const TProtectedFiles* protectedFiles) {
  CloseFile(file);
  StartOpening();
  HANDLE handle = CreateOutputHandle(LongPathOf(path), FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return RefuseOutput(handle);
  TFileIdentity identity;
  bool refused = !IsDiskFile(handle) ||
                 (protectedFiles && (!IdentityOfHandle(handle, identity) ||
                                     IsProtectedFile(*protectedFiles, identity)));
  if (refused) return RefuseOutput(handle);
  return TakeOutput(handle, file);
}

// The record goes first: a file whose record is gone is complete, and stays.
void CloseFile(TFile& file) {
  ForgetOutput(file);
  if (file.Handle != -1) CloseHandle(AsHandle(file));
  file.Handle = -1;
}

bool GetFileSize(const TFile& file, uint64_t& size) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(AsHandle(file), &length) || length.QuadPart < 0) return false;
  size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

namespace {

// ReadFile and WriteFile take at most a DWORD per call.
const size_t kMaxTransfer = 1u << 30;

}  // namespace

size_t ReadBytes(TFile& file, void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!ReadFile(AsHandle(file), out + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

namespace {

bool GetPosition(const TFile& file, LARGE_INTEGER& position) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  return SetFilePointerEx(AsHandle(file), zero, &position, FILE_CURRENT);
}

}  // namespace

bool ReadBytesAt(const TFile& file, uint64_t offset, void* buffer, size_t count) {
  // A positioned read moves the file pointer of a synchronous handle; put it back after.
  LARGE_INTEGER position;
  if (!GetPosition(file, position)) return false;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  bool ok = true;
  while (ok && done < count) {
    uint64_t at = offset + done;
    if (at < offset || at > static_cast<uint64_t>(INT64_MAX)) {
      ok = false;
      break;
    }
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    ok = ReadFile(AsHandle(file), out + done, want, &got, &where) && got > 0;
    done += got;
  }
  return SetFilePointerEx(AsHandle(file), position, nullptr, FILE_BEGIN) && ok;
}

bool SeekTo(TFile& file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(AsHandle(file), to, nullptr, FILE_BEGIN);
}

bool WriteBytes(TFile& file, const void* buffer, size_t count) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!WriteFile(AsHandle(file), in + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

// A positioned write on a synchronous handle moves its file pointer, which no writer of a
// file written in pieces uses.
bool WriteBytesAt(const TFile& file, uint64_t offset, const void* buffer, size_t count) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    uint64_t at = offset + done;
    if (at < offset || at > static_cast<uint64_t>(INT64_MAX)) return false;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!WriteFile(AsHandle(file), in + done, want, &put, &where) || put == 0) return false;
    done += put;
  }
  return true;
}

// The allocation size: clusters set aside for the file beyond its end of file, which
// stays where it is.
bool ReserveFileRoom(const TFile& file, uint64_t bytes) {
  if (bytes == 0 || bytes > static_cast<uint64_t>(INT64_MAX)) return false;
  FILE_ALLOCATION_INFO allocation = {};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
  return SetFileInformationByHandle(AsHandle(file), FileAllocationInfo, &allocation,
                                    sizeof allocation) != 0;
}

// An allocation size of the file's own length frees the clusters past its end (closing
// the last handle would too).
void ReleaseFileRoom(const TFile& file) {
  uint64_t size = 0;
  if (!GetFileSize(file, size)) return;
  FILE_ALLOCATION_INFO allocation = {};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  SetFileInformationByHandle(AsHandle(file), FileAllocationInfo, &allocation, sizeof allocation);
}

TCopyResult CopyBytesAt(const TFile& from, uint64_t offset, uint64_t count, TFile& to) {
  return CopyBytesThroughBuffer(from, offset, count, to);
}

bool CopiesInsideSystem() { return false; }

void CreateDirectoryChain(TFileSystem&, const std::string& directory) {
  // Every prefix of the full path that ends before a separator, then the whole path. The
  // parts that are no directory of their own ("\\?\C:", a server, a share) simply fail and
  // are passed over.
  std::wstring full = LongPathOf(directory);
  for (size_t i = 4; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != L'\\') continue;
    CreateDirectoryW(full.substr(0, i).c_str(), nullptr);
  }
}

namespace {

std::wstring UpperWide(const std::string& name) {
  std::wstring wide = WideOf(name);
  if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return wide;
}

// Output folders as PrepareOutput met them, by the folder as given: the path to open them
// with and the chain of names on their way.
struct TWinOutputFolder {
  TFileIdentity Identity;
  std::string Path;  // its components joined by backslashes, without "." and empty ones
  std::shared_ptr<const std::vector<TOutputIdentity>> Chain;
};

}  // namespace

// Windows resolves every name itself; only the output folders PrepareOutput met are kept.
struct TFileSystem {
  std::mutex Lock;
  std::unordered_map<std::string, TWinOutputFolder> OutputFolders;  // by the folder as given
};

void TFileSystemFree::operator()(TFileSystem* fileSystem) const { delete fileSystem; }

TFileSystemPtr NewFileSystem() { return TFileSystemPtr(new TFileSystem); }

namespace {

// A name as NTFS matches it: without the trailing dots and spaces that path parsing drops,
// upper-cased.
std::wstring FoldedName(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.pop_back();
  return UpperWide(trimmed);
}

// The identity of the directory `path` ("" for the current one), through every link.
bool DirectoryIdentity(const std::string& path, TFileIdentity& identity) {
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(LongPathOf(path.empty() ? "." : path).c_str(), 0, shareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (known)
    identity = {info.dwVolumeSerialNumber,
                uint64_t{info.nFileIndexHigh} << 32 | uint64_t{info.nFileIndexLow}};
  CloseHandle(handle);
  return known;
}

}  // namespace

// Windows resolves the spelling itself; the folder is made component by component, each
// asked about first.
TPrepareResult PrepareOutput(TFileSystem& fileSystem, const std::string& path,
                             const std::function<bool(const TOutputIdentity&)>& unwritten,
                             TPreparedOutput& output) {
  output = TPreparedOutput();
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::lock_guard<std::mutex> hold(fileSystem.Lock);
  auto cached = fileSystem.OutputFolders.find(folder);
  if (cached == fileSystem.OutputFolders.end()) {
    TWinOutputFolder made;
    if (!DirectoryIdentity("", made.Identity)) return prFailed;
    auto chain = std::make_shared<std::vector<TOutputIdentity>>();
    std::string prefix;
    for (size_t begin = 0; begin < folder.size();) {
      size_t end = std::min(folder.find('/', begin), folder.size());
      std::string component = folder.substr(begin, end - begin);
      begin = end + 1;
      if (component.empty() || component == ".") continue;
      TOutputIdentity here{made.Identity, Utf8Of(FoldedName(component))};
      if (unwritten && unwritten(here)) return prWait;
      prefix += prefix.empty() ? component : "\\" + component;
      CreateDirectoryW(LongPathOf(prefix).c_str(), nullptr);
      if (!DirectoryIdentity(prefix, made.Identity)) return prFailed;
      chain->push_back(std::move(here));
    }
    made.Path = prefix;
    made.Chain = std::move(chain);
    cached = fileSystem.OutputFolders.emplace(folder, std::move(made)).first;
  }
  if (name.empty() || name == ".") return prFailed;
  // Joined to the current directory literally, a path keeps every separator it has.
  std::string resolved = cached->second.Path.empty() ? name : cached->second.Path + "\\" + name;
  output.Path = resolved;
  output.Identity = {cached->second.Identity, Utf8Of(FoldedName(name))};
  output.Folders = cached->second.Chain;
  // A file there already of several links is known by itself.
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(LongPathOf(resolved).c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1)
      output.Identity = {{info.dwVolumeSerialNumber,
                          uint64_t{info.nFileIndexHigh} << 32 | uint64_t{info.nFileIndexLow}},
                         std::string()};
    CloseHandle(handle);
  }
  output.Ready = true;
  return prReady;
}

// FILE_FLAG_OPEN_REPARSE_POINT opens a link at the last component as itself, which is then
// refused untouched.
bool OpenPreparedOutput(const TPreparedOutput& output, TFile& file,
                        const TProtectedFiles* protectedFiles) {
  CloseFile(file);
  if (!output.Ready) return false;
  StartOpening();
  HANDLE handle = CreateOutputHandle(LongPathOf(output.Path),
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return RefuseOutput(handle);
  BY_HANDLE_FILE_INFORMATION info;
  TFileIdentity identity;
  bool refused = !IsDiskFile(handle) || !GetFileInformationByHandle(handle, &info) ||
                 (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                 (protectedFiles && (!IdentityOfHandle(handle, identity) ||
                                     IsProtectedFile(*protectedFiles, identity)));
  if (refused) return RefuseOutput(handle);
  return TakeOutput(handle, file);
}

std::string SystemTextOfAnsi(const std::string& name) {
  return Utf8Of(WideOfCodePage(CP_ACP, name));
}

std::string NameFileTextOfAnsi(const std::string& name) { return name; }

namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string AnsiOfSystemText(const std::string& text) {
  return IsAscii(text) ? text : AnsiOf(WideOf(text));
}

namespace {

// Standard output when it is a console, else nothing; asked once, since every line asks.
HANDLE ConsoleOutput() {
  static const HANDLE console = [] {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    return output != INVALID_HANDLE_VALUE && output != nullptr && GetConsoleMode(output, &mode)
               ? output
               : nullptr;
  }();
  return console;
}

}  // namespace

namespace {

// A block of lines (system text, "\n" line ends) to the console as UTF-16, or to a file
// or pipe in the ANSI code page, each line end as CR LF.
void WriteOutput(const char* bytes, size_t count) {
  std::string text(bytes, count);
  HANDLE console = ConsoleOutput();
  if (console != nullptr) {
    std::wstring wide;
    for (wchar_t c : WideOf(text)) {
      if (c == L'\n') wide += L'\r';
      wide += c;
    }
    // The console takes a bounded piece per call; a failure has nowhere to be reported.
    const size_t kPiece = 8192;
    for (size_t done = 0; done < wide.size();) {
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(std::min(wide.size() - done, kPiece));
      if (!WriteConsoleW(console, wide.data() + done, want, &put, nullptr) || put == 0) break;
      done += put;
    }
    return;
  }
  std::string ansi;
  for (char c : AnsiOfSystemText(text)) {
    if (c == '\n') ansi += '\r';
    ansi += c;
  }
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (size_t done = 0; done < ansi.size();) {
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(ansi.size() - done, 1u << 20));
    if (!WriteFile(output, ansi.data() + done, want, &put, nullptr) || put == 0) break;
    done += put;
  }
}

void FlushConsoleBlock() { WriteConsoleBlock(WriteOutput); }

}  // namespace

void QueueConsoleLine(const std::string& line) {
  AddConsoleLine(line.data(), line.size(), FlushConsoleBlock);
}

void FlushConsole() {
  if (!ConsoleBlockEmpty()) FlushConsoleBlock();
}

// The casing of the active ANSI code page; the calls take a length, so zero bytes inside
// the string are converted like any other.
void AnsiUpperCase(std::string& text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

void AnsiLowerCase(std::string& text) {
  if (!text.empty()) CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
}

namespace {

// The string values a version record is asked for.
const char* const kVersionValueNames[] = {"InternalName", "FileVersion"};

}  // namespace

TVersionRecord ReadVersionRecord(const std::string& fileName) {
  TVersionRecord record;
  std::wstring path = LongPathOf(fileName);
  DWORD unused;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return record;
  void* data = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length) || !data)
    return record;
  // Each entry a little-endian uint32: the language in the low half, the code page in the
  // high half.
  const auto* entries = static_cast<const uint8_t*>(data);
  for (UINT i = 0; i + 4 <= length; i += 4)
    record.Translations.push_back({LoadU16(entries + i), LoadU16(entries + i + 2)});
  for (const TVersionTranslation& translation : record.Translations) {
    for (const char* name : kVersionValueNames) {
      char query[64];
      snprintf(query, sizeof query, "\\StringFileInfo\\%.4X%.4X\\%s", translation.Language,
               translation.CodePage, name);
      if (!VerQueryValueW(block.data(), WideOf(query).c_str(), &data, &length) || !data) continue;
      // A string value's length counts characters with the closing zero.
      const wchar_t* text = static_cast<const wchar_t*>(data);
      record.Strings[translation][name] =
          Utf8Of(std::wstring(text, std::find(text, text + length, L'\0')));
    }
  }
  return record;
}

std::string GetOwnExecutablePath() {
  // A path that does not fit comes back cut off, filling the buffer: try a larger one, up to
  // the longest path the system has.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) return Utf8Of(path.substr(0, length));
    if (path.size() > 32768) return "";
    path.resize(path.size() * 2);
  }
}

unsigned UsableProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

// Handles have no per-process limit that a run comes near.
uint64_t OpenFileRoom() { return UINT64_MAX; }

// A process takes what address space the system gives it; a job object's limit shows as
// allocations that fail.
uint64_t AddressSpaceLimit() { return UINT64_MAX; }
