// The operating system as both tools see it: arguments, directory search, input and output
// files, directory chains, ANSI casing, the console and the version record of an executable.
// platform_posix.cc implements it for Linux, platform_win.cc for Windows; no other file
// includes operating-system headers.
//
// Paths, names and console lines are "system text": the bytes the file system holds on
// POSIX, UTF-8 on Windows, where the platform layer converts to and from UTF-16 at every
// call. Names from the game's files are Windows-1252 (ANSI) bytes and become system text
// through SystemTextOfAnsi.
#pragma once

#include <cstddef>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_identity.h"
#include "protected_files.h"

// An open file. It is closed when it goes out of scope, so an early return never leaks it.
struct TFile {
  intptr_t Handle = -1;  // a descriptor on POSIX, a HANDLE on Windows
  // The platform's record of an output open for writing, which an interrupted run removes;
  // nullptr for every other file.
  void* OutputRecord = nullptr;

  TFile() = default;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;
  ~TFile();
};

enum TOpenMode {
  omReadDenyWrite,  // read only, other writers refused where the system can do that
  omRead,           // plain read access
};

// Called once at the start of each program: a write past the file-size limit, or to a pipe
// whose reader has gone, must fail like any other write instead of ending the process; on
// Windows a drive without a medium must fail its call instead of asking with a dialog box.
// An interrupted run (SIGINT or SIGTERM; on Windows Ctrl-C, Ctrl-Break or the console
// closed) removes the outputs open for writing at that moment, so that no output is left
// cut short under its final name, and ends at once, with status 130 (143 for SIGTERM and
// the console closed); every output closed before stays.
void PrepareProcess();

// The program's arguments after its name, as system text: on Windows from the wide command
// line, so that a character the ANSI code page lacks is neither lost nor replaced by a
// look-alike that names another file; on POSIX argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True for the characters that end a directory part: "/" and "\", and on Windows the
// drive colon ":" too; on POSIX ":" is an ordinary file-name character.
bool IsPathDelimiter(char c);

// Length of the directory prefix of `path`: everything up to and including its last
// path delimiter, 0 when it holds none.
size_t DirectoryPrefixLength(const std::string& path);

// `path` as the file system wants it: on POSIX every "\" becomes "/"; Windows takes it
// as it is.
std::string NativePath(const std::string& path);

// True for one component of a relative path that the file system would not take as an
// ordinary name below the current directory: ".." everywhere; on Windows also the forms
// it reads as ".." (dots and trailing spaces, such as "..." or ".. "), any component with a
// ":" (a drive or an alternate data stream), and device names in every form the system
// accepts ("CON", "com1.txt", "NUL.", "LPT1 ", the superscript digits as COM and LPT
// numbers), which open a device instead of a file.
bool IsSpecialPathComponent(const std::string& component);

#ifdef _WIN32
typedef std::wstring TNativePath;  // UTF-16, as the wide functions of the system take it
#else
typedef std::string TNativePath;   // the bytes the file system holds
#endif

// The run's view of the file system: on POSIX what the run has learnt of the directories
// it resolves names in (their listings, kept for the whole run, and the names it made);
// on Windows the output folders it prepared. Its contents are the platform's own. A
// tool's main makes one and hands it to every call that resolves, prepares or creates a
// path or opens a typed one; a process that does the tools' work more than once while its
// files change or its current directory moves (a test, a fuzz target) makes a fresh one
// for each. Safe to use from several threads.
struct TFileSystem;
struct TFileSystemFree {
  void operator()(TFileSystem* fileSystem) const;
};
typedef std::unique_ptr<TFileSystem, TFileSystemFree> TFileSystemPtr;

// A view of the file system that knows nothing yet.
TFileSystemPtr NewFileSystem();

// One file that a directory search found.
struct TFoundFile {
  // Without directory, as system text: what is printed and what names made from it use.
  std::string Name;
  // The directory the mask's prefix names and the exact name the search found: what opens
  // this very file, and never another one whose name reads the same once the system has
  // parsed it (on Windows the full "\\?\" path: no trailing dot dropped, no device).
  TNativePath Path;
};

// The files matching `mask` (a directory prefix, then a last component with `*` and `?`),
// in the order a directory search delivers them. Never lists directories. An unreadable
// directory or no match gives an empty list.
std::vector<TFoundFile> FindFiles(TFileSystem& fileSystem, const std::string& mask);

// The identity of a file, of the file a path names (following links), of a found file.
// False when there is no such file or the system does not tell.
bool GetFileIdentity(const TFile& file, TFileIdentity& identity);
bool GetPathIdentity(TFileSystem& fileSystem, const std::string& path, TFileIdentity& identity);
bool GetFoundFileIdentity(const TFoundFile& found, TFileIdentity& identity);

// The size of a found file; false when it is gone or the system does not tell.
bool GetFoundFileSize(const TFoundFile& found, uint64_t& size);

// Opens a regular file for reading; anything else (a directory, a pipe, a device) fails
// without waiting for it.
bool OpenInputFile(TFileSystem& fileSystem, const std::string& path, TOpenMode mode, TFile& file);
bool OpenFoundFile(const TFoundFile& found, TOpenMode mode, TFile& file);

// Creates `path`, or opens the regular file there and truncates it. Fails without
// truncating or writing anything when the path names a directory, pipe, socket or device,
// or one of `protectedFiles`, so a run never loses an input it reads. Until it is closed,
// the file is an output that an interrupted run removes (PrepareProcess).
bool OpenOutputFile(TFileSystem& fileSystem, const std::string& path, TFile& file,
                    const TProtectedFiles* protectedFiles = nullptr);

// An output made ready by the thread that plans the writes (write_plan.h), for a worker to
// open without resolving anything.
struct TPreparedOutput {
  std::string Path;  // as the file system has it
  TOutputIdentity Identity;
  // The folders on its way, each as a name in the one above it, outermost first.
  std::shared_ptr<const std::vector<TOutputIdentity>> Folders;
  bool Ready = false;  // false: it cannot be opened
};

enum TPrepareResult {
  prReady,
  prFailed,  // a folder on the way cannot be made, or the name names no file
  prWait,    // a folder on the way is a file still to be written: nothing was made
};

// Makes every missing folder of the output `path` (relative, "/" separated, in the
// system's form; empty and "." components are skipped), resolves it once per folder as
// every path is resolved (an existing spelling of any case wins, and so do the names the
// run made in that folder through another path: a link, a mount, another spelling), and
// takes its identity. `unwritten`, when given, is asked before a folder not met before is
// made or entered: when a file that is still to be written has that folder's identity,
// nothing is made and prWait returned, to be asked again once the writes are done.
TPrepareResult PrepareOutput(TFileSystem& fileSystem, const std::string& path,
                             const std::function<bool(const TOutputIdentity&)>& unwritten,
                             TPreparedOutput& output);

// Opens a prepared output, creating it with one open, or opening and truncating the
// regular file there, without a lock. Refuses what OpenOutputFile refuses, and a last
// component that is a symbolic link (on Windows a reparse point), which is left alone.
bool OpenPreparedOutput(const TPreparedOutput& output, TFile& file,
                        const TProtectedFiles* protectedFiles);

// Closes the file at once and leaves `file` holding nothing. A TFile closes itself when it
// goes; this is for the rare caller that must close one earlier.
void CloseFile(TFile& file);

bool GetFileSize(const TFile& file, uint64_t& size);

// Reads up to `count` bytes at the file position; returns how many were read (fewer only
// at the end of the file or on an error).
size_t ReadBytes(TFile& file, void* buffer, size_t count);

// Reads exactly `count` bytes at `offset`, leaving the file position alone.
bool ReadBytesAt(const TFile& file, uint64_t offset, void* buffer, size_t count);

bool SeekTo(TFile& file, uint64_t offset);

// Writes all `count` bytes or fails.
bool WriteBytes(TFile& file, const void* buffer, size_t count);

// Writes all `count` bytes at `offset` or fails. Several threads may write one file at once
// at offsets of their own; the file position is not to be relied on afterwards.
bool WriteBytesAt(const TFile& file, uint64_t offset, const void* buffer, size_t count);

// Sets room aside for the first `bytes` bytes of an output before they are written, so
// that its writes need not find room for each page as they go; the file's length stays
// what it is, and what is later written is written as without it. False where the system
// or the file system cannot (the writes then find their room as before).
bool ReserveFileRoom(const TFile& file, uint64_t bytes);

// Gives back the room ReserveFileRoom set aside past the file's end, for an output that
// ends shorter than planned; its length and bytes stay as they are.
void ReleaseFileRoom(const TFile& file);

enum TCopyResult {
  crCopied,
  crReadFailed,   // the bytes could not all be read (or no room to pass them through)
  crWriteFailed,  // the bytes could not all be written; what was written stays
};

// Copies the `count` bytes at `offset` of `from` to the position of `to`: inside the
// system where it can (on Linux copy_file_range, which needs no buffer and may share the
// blocks), else through a buffer of its own.
TCopyResult CopyBytesAt(const TFile& from, uint64_t offset, uint64_t count, TFile& to);

// Whether CopyBytesAt copies inside the system where it can, rather than always through a
// buffer of its own.
bool CopiesInsideSystem();

// CopyBytesAt through a buffer, for a system or a pair of files that cannot copy inside.
TCopyResult CopyBytesThroughBuffer(const TFile& from, uint64_t offset, uint64_t count,
                                   TFile& to);

// Creates `directory` and every missing directory above it. Failures are not reported:
// opening a file inside it is what fails then.
void CreateDirectoryChain(TFileSystem& fileSystem, const std::string& directory);

// A name from the game's files (a Windows-1252 byte string) as system text: UTF-8 on POSIX;
// on Windows UTF-8 of the bytes read in the active ANSI code page, as the ANSI functions
// read them. Names the system gave (arguments, found names) are system text already and
// never go through here.
std::string SystemTextOfAnsi(const std::string& name);

// A name from the game's files in the form the generated-names file holds: UTF-8 on POSIX,
// the ANSI bytes themselves on Windows.
std::string NameFileTextOfAnsi(const std::string& name);

// System text in the bytes written to a file or a pipe, the code page that the ANSI
// functions take: the text itself on POSIX; on Windows the ANSI code page, "?" for a
// character it has no form for (never a best-fit look-alike).
std::string AnsiOfSystemText(const std::string& text);

// Standard output, the console, in blocks: QueueConsoleLine adds `line` (system text) and
// a line end to the block, which is written when it is full, by FlushConsole, when the
// process ends (also by std::terminate), and by an interrupt before it ends the run
// (PrepareProcess). On a Windows console the block goes as UTF-16, so that every letter
// shows whatever the console's code page; to a file or a pipe as the bytes of
// AnsiOfSystemText, on Windows with CR LF line ends. One thread prints at a time: the main
// thread, or the printer of a running pool (common/ordered_pool.h).
void QueueConsoleLine(const std::string& line);
void FlushConsole();

// ANSI upper- and lower-casing of a byte string, in place: a-z and the letters of the
// Windows-1252 code page; every other byte stays.
void AnsiUpperCase(std::string& text);
void AnsiLowerCase(std::string& text);

// One entry of a version record's translation table.
struct TVersionTranslation {
  uint16_t Language = 0;
  uint16_t CodePage = 0;
  auto operator<=>(const TVersionTranslation&) const = default;
};

// The version record of an executable: its translation table, in the record's order, and
// the string values of the string tables, by translation and then by value name. Only the
// values the tools show are read: "InternalName" and "FileVersion".
struct TVersionRecord {
  std::vector<TVersionTranslation> Translations;
  std::map<TVersionTranslation, std::map<std::string, std::string>> Strings;
  bool operator==(const TVersionRecord&) const = default;
};

// The version record of the executable `fileName`; the empty record when it has none or
// it cannot be read. On Windows it is read from the file's version resource. POSIX
// executables carry none: there the running program alone has the record compiled into
// it (CompiledVersionRecord), and every other file has none.
TVersionRecord ReadVersionRecord(const std::string& fileName);

// POSIX: the record compiled into the running program, nullptr in a program without one.
// A program that has a record defines this function itself (Vendle's build generates it
// from the project version and the commit); the platform layer's own definition, for
// every other program, gives way to it at link time.
const TVersionRecord* CompiledVersionRecord();

// Full path of the running executable, empty when it cannot be found.
std::string GetOwnExecutablePath();

// The processors this process may run on (its affinity, as taskset or start /affinity set
// it); 0 when the system does not tell.
unsigned UsableProcessorCount();

// How many more files this process may have open at once: its open-file limit less the
// files open now; UINT64_MAX where the system sets no limit that a run could reach.
uint64_t OpenFileRoom();

// The address space this process may take in all (its ulimit -v); UINT64_MAX without one.
uint64_t AddressSpaceLimit();
