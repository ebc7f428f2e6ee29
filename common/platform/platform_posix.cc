// The platform layer on POSIX: descriptors, a directory listing matched against the mask,
// paths resolved case-insensitively as Windows resolves them, Windows-1252 casing by table,
// and the version record compiled into the running program.
#include "platform/platform.h"

#include <dirent.h>
#include <sched.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/console_block.h"
#include "platform/posix/name_case.h"
#include "platform/posix/path_resolver.h"
#include "text_encoding.h"
#include "platform/posix/wildcard.h"

// The outputs open for writing, as the handler of SIGINT and SIGTERM reads them: it may
// run on any thread at any moment, so it takes no lock and allocates nothing. Records sit
// in blocks that are chained and never freed; each is taken and given back with one atomic
// operation, and holds its path, which is all unlink() needs. An output costs a copy of its
// path and a few atomic operations when it is opened, a store when it is closed, and no
// system call.
namespace {

enum TRecordState { rsFree, rsTaken, rsOpen };

struct TOutputRecord {
  std::atomic<int> State{rsFree};
  char Path[PATH_MAX];  // no longer path reaches open()
};

struct TOutputRecordBlock {
  TOutputRecord Records[64];
  std::atomic<TOutputRecordBlock*> Next{nullptr};
};

TOutputRecordBlock firstOutputRecords;
std::atomic<int> interruptedBy{0};  // the signal that interrupted the run, 0 before
// Threads between the open() of an output and the record of it as open.
std::atomic<int> outputsOpening{0};
// Set on a thread for the same stretch: a handler that comes then leaves the end to it.
__attribute__((tls_model("initial-exec"))) thread_local bool openingHere = false;

TOutputRecord* TakeOutputRecord(const std::string& path) {
  if (path.size() >= PATH_MAX) return nullptr;
  for (TOutputRecordBlock* block = &firstOutputRecords;;) {
    for (TOutputRecord& record : block->Records) {
      int state = rsFree;
      if (record.State.load(std::memory_order_relaxed) == rsFree &&
          record.State.compare_exchange_strong(state, rsTaken)) {
        memcpy(record.Path, path.c_str(), path.size() + 1);
        return &record;
      }
    }
    TOutputRecordBlock* next = block->Next.load();
    if (next == nullptr) {
      TOutputRecordBlock* made = new (std::nothrow) TOutputRecordBlock;
      if (made == nullptr) return nullptr;  // the output is written, but not removed
      if (block->Next.compare_exchange_strong(next, made))
        next = made;
      else
        delete made;  // another thread chained one first: `next` is that one
    }
    block = next;
  }
}

void GiveBack(TOutputRecord* record) {
  if (record != nullptr) record->State.store(rsFree);
}

// Standard output as the interrupt handler writes it: a piece of at most PIPE_BUF bytes at
// a time, each once there is room for it, waiting at most 100 ms, so that a console that
// nobody reads cannot hold back the end of the run.
void WriteOutputOnInterrupt(const char* bytes, size_t count) {
  while (count > 0) {
    struct pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&ready, 1, 100) <= 0 || (ready.revents & POLLOUT) == 0) return;
    ssize_t put = write(STDOUT_FILENO, bytes, std::min<size_t>(count, PIPE_BUF));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
}

// Removes every output recorded as open and ends the process by `signalNumber`, whose
// handler has been reset to the default action, as a shell expects of a program it
// interrupted (status 128 + the signal). Outputs that other threads are opening at this
// moment are waited for (at most a second) until they are recorded, so that they are
// removed too.
void RemoveOutputsAndEnd(int signalNumber) {
  for (int wait = 0; wait < 10000 && outputsOpening.load() > 0; ++wait) {
    struct timespec pause = {0, 100000};
    nanosleep(&pause, nullptr);
  }
  for (TOutputRecordBlock* block = &firstOutputRecords; block != nullptr; block = block->Next.load())
    for (TOutputRecord& record : block->Records)
      if (record.State.load() == rsOpen) unlink(record.Path);
  WriteConsoleBlockOnInterrupt(WriteOutputOnInterrupt);
  (void)raise(signalNumber);
  _exit(128 + signalNumber);
}

// The handler. A thread that is opening an output itself when the signal comes finishes
// that first and ends the run there (EndOpening); so does every thread that opens one
// later, so nothing new survives.
void OnInterrupt(int signalNumber) {
  int none = 0;
  interruptedBy.compare_exchange_strong(none, signalNumber);
  if (!openingHere) RemoveOutputsAndEnd(signalNumber);
}

// Around the open() of an output and the record of it: between the two a handler cannot
// know the file, so it waits for the stretch to end, or leaves the end to it. Once the run
// is interrupted, no output is opened any more. (The count goes up before the signal is
// looked at, as the handler stores the signal before it looks at the count: one of the two
// sees the other.)
void EndOpening() {
  outputsOpening.fetch_sub(1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  openingHere = false;
  if (int signalNumber = interruptedBy.load()) RemoveOutputsAndEnd(signalNumber);
}

void StartOpening() {
  openingHere = true;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  outputsOpening.fetch_add(1);
  if (interruptedBy.load() != 0) EndOpening();
}

void ForgetOutput(TFile& file) {
  GiveBack(static_cast<TOutputRecord*>(file.OutputRecord));
  file.OutputRecord = nullptr;
}

// A signal that the process was started with ignored (a background job of a shell without
// job control) stays ignored. The handler is reset to the default action when it starts
// and does not block its own signal, so that the raise() that ends the run ends the
// process there; the other signal waits meanwhile.
void RemoveOutputsOn(int signalNumber, int otherSignal) {
  struct sigaction action;
  if (sigaction(signalNumber, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, otherSignal);
  (void)sigaction(signalNumber, &action, nullptr);
}

void WriteOutput(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t put = write(STDOUT_FILENO, bytes, std::min<size_t>(count, SSIZE_MAX));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the console is the only channel there is
    bytes += put;
    count -= static_cast<size_t>(put);
  }
}

// The block is written with SIGINT and SIGTERM held off this thread: a handler that ran
// here in the middle of the write could not know how much of it was written. A signal
// that comes meanwhile runs on another thread, which waits for the write, or right after.
void FlushConsoleBlock() {
  sigset_t interrupts, saved;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  (void)pthread_sigmask(SIG_BLOCK, &interrupts, &saved);
  WriteConsoleBlock(WriteOutput);
  (void)pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace

// signal() fails only for an invalid signal number. With SIGPIPE ignored, a console whose
// reader has gone fails its writes quietly, and the run still writes every file.
void PrepareProcess() {
  (void)signal(SIGXFSZ, SIG_IGN);
  (void)signal(SIGPIPE, SIG_IGN);
  RemoveOutputsOn(SIGINT, SIGTERM);
  RemoveOutputsOn(SIGTERM, SIGINT);
  FlushConsoleWhenTheProcessEnds();
}

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc < 2) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

bool IsSpecialPathComponent(const std::string& component) { return component == ".."; }

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info;
  // stat follows symlinks: a link to a file counts as that file, a link to a directory or
  // a dangling link as nothing. Pipes and devices are left out too: opening a pipe would
  // wait for a writer that never comes.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names in `directory` ("" for the current one), each with whether the listing knows it
// to be a regular file.
bool ListDirectory(const std::string& directory,
                   std::vector<std::pair<std::string, bool>>& entries) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return false;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.emplace_back(std::move(name), entry->d_type == DT_REG);
  }
  closedir(listing);
  return true;
}

TMakeResult MakeDirectory(const std::string& directory) {
  if (mkdir(directory.c_str(), 0777) == 0) return mrMade;
  // A directory that is there already, or one that cannot be made but exists (a mount
  // point, a parent the process may not write), is used as it is.
  struct stat info;
  return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? mrExisted : mrFailed;
}

bool ListNames(const std::string& directory, std::vector<std::string>& names) {
  std::vector<std::pair<std::string, bool>> entries;
  if (!ListDirectory(directory, entries)) return false;
  for (auto& entry : entries) names.push_back(std::move(entry.first));
  return true;
}

TFileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool DirectoryIdentity(const std::string& directory, TFileIdentity& identity) {
  struct stat info;
  if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return false;
  identity = IdentityOf(info);
  return true;
}

}  // namespace

// Every path the run opens or creates goes through its resolver, so a name reaches the
// file or directory of another case that is there already, or that the run made.
struct TFileSystem {
  TPathResolver Resolver{.ListDirectory = ListNames,
                         .MakeDirectory = MakeDirectory,
                         .GetIdentity = DirectoryIdentity};
};

void TFileSystemFree::operator()(TFileSystem* fileSystem) const { delete fileSystem; }

TFileSystemPtr NewFileSystem() { return TFileSystemPtr(new TFileSystem); }

namespace {

std::string Resolved(TFileSystem& fileSystem, const std::string& path,
                     TResolvePurpose purpose) {
  return ResolvePath(fileSystem.Resolver, path, purpose);
}

}  // namespace

std::vector<TFoundFile> FindFiles(TFileSystem& fileSystem, const std::string& mask) {
  size_t prefixLength = DirectoryPrefixLength(mask);
  std::string directory = Resolved(fileSystem, NativePath(mask.substr(0, prefixLength)), rpOpen);
  std::string pattern = mask.substr(prefixLength);
  std::vector<std::pair<std::string, bool>> entries;
  if (!ListDirectory(directory, entries)) return {};
  std::vector<std::string> allNames;
  // A directory listing has no order of its own; deliver the matches the way an NTFS
  // search does, by upper-cased name (code point order), so that every run walks the same
  // sequence.
  std::vector<std::pair<std::string, std::string>> keyed;
  for (auto& [name, regular] : entries) {
    allNames.push_back(name);
    if (!MatchesWildcard(pattern, name)) continue;
    if (!regular && !IsRegularFile(directory + name)) continue;
    keyed.emplace_back(UpperCaseUtf8(name), name);
  }
  // The walk opens its matches in this directory: the listing serves their resolution too.
  NoteDirectoryListing(fileSystem.Resolver, directory, allNames);
  std::sort(keyed.begin(), keyed.end());
  std::vector<TFoundFile> found;
  found.reserve(keyed.size());
  for (auto& [key, name] : keyed) found.push_back({name, directory + name});
  return found;
}

bool GetFileIdentity(const TFile& file, TFileIdentity& identity) {
  struct stat info;
  if (fstat(static_cast<int>(file.Handle), &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

namespace {

bool GetExactPathIdentity(const std::string& path, TFileIdentity& identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  identity = IdentityOf(info);
  return true;
}

}  // namespace

bool GetPathIdentity(TFileSystem& fileSystem, const std::string& path, TFileIdentity& identity) {
  return GetExactPathIdentity(Resolved(fileSystem, path, rpOpen), identity);
}

// A found file's path is the exact name the search found: nothing to resolve.
bool GetFoundFileIdentity(const TFoundFile& found, TFileIdentity& identity) {
  return GetExactPathIdentity(found.Path, identity);
}

bool GetFoundFileSize(const TFoundFile& found, uint64_t& size) {
  struct stat info;
  if (stat(found.Path.c_str(), &info) != 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

namespace {

// Opens with O_NONBLOCK, so that a FIFO without a writer (or without a reader, for an
// output) never makes the open wait, and keeps the descriptor only when it is a regular
// file, which then gets its ordinary blocking reads and writes back. O_NOCTTY: a terminal
// opened by mistake must not become the process's controlling terminal.
int OpenRegular(const std::string& path, int flags, struct stat& info) {
  int fd;
  do fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool OpenExactInput(const std::string& path, TFile& file) {
  CloseFile(file);
  struct stat info;
  int fd = OpenRegular(path, O_RDONLY, info);
  if (fd < 0) return false;
  file.Handle = fd;
  return true;
}

}  // namespace

bool OpenInputFile(TFileSystem& fileSystem, const std::string& path, TOpenMode, TFile& file) {
  return OpenExactInput(Resolved(fileSystem, path, rpOpen), file);
}

bool OpenFoundFile(const TFoundFile& found, TOpenMode, TFile& file) {
  return OpenExactInput(found.Path, file);
}

namespace {

// Creates or truncates the output at `path` (resolved already): `createFlags` and
// `existingFlags` are added to the open() that makes a new file and to the one that opens a
// file that is there. The file is recorded for an interrupted run from the moment it holds
// nothing of what was there before: as soon as this call made it, or before it is
// truncated.
bool OpenOutputAt(const std::string& path, int createFlags, int existingFlags,
                  TFile& file, const TProtectedFiles* protectedFiles) {
  TOutputRecord* record = TakeOutputRecord(path);
  // A file made by this very call is empty, regular and no input: nothing to check, and it
  // is ours to remove. O_EXCL opens no FIFO, device or link.
  StartOpening();
  int fd;
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | createFlags, 0666);
  while (fd < 0 && errno == EINTR);
  int openError = errno;
  if (fd >= 0 && record) record->State.store(rsOpen);
  EndOpening();
  if (fd >= 0) {
    file.Handle = fd;
    file.OutputRecord = record;
    return true;
  }
  if (openError != EEXIST) {
    GiveBack(record);
    return false;
  }
  // Something is there already (a file, a FIFO, a device, a symlink to one of them).
  // Opened without O_TRUNC: it is truncated only once it is known to be a regular file that
  // the run does not read.
  struct stat info;
  fd = OpenRegular(path, O_WRONLY | existingFlags, info);
  if (fd < 0 || (protectedFiles && IsProtectedFile(*protectedFiles, IdentityOf(info)))) {
    if (fd >= 0) close(fd);
    GiveBack(record);
    return false;
  }
  file.Handle = fd;
  file.OutputRecord = record;
  StartOpening();
  if (record) record->State.store(rsOpen);
  EndOpening();
  // An empty file is left alone: ext4 takes a truncation to 0 as a file being replaced and
  // starts writing its data out at close, so every close would wait for the disk.
  if (info.st_size > 0 && ftruncate(fd, 0) != 0) {
    CloseFile(file);
    return false;
  }
  return true;
}

}  // namespace

bool OpenOutputFile(TFileSystem& fileSystem, const std::string& name, TFile& file,
                    const TProtectedFiles* protectedFiles) {
  CloseFile(file);
  return OpenOutputAt(Resolved(fileSystem, name, rpCreateFile), 0, O_CREAT, file, protectedFiles);
}

TPrepareResult PrepareOutput(TFileSystem& fileSystem, const std::string& path,
                             const std::function<bool(const TOutputIdentity&)>& unwritten,
                             TPreparedOutput& output) {
  output = TPreparedOutput();
  TResolvedOutput resolved;
  TOutputResult result = ResolveOutput(fileSystem.Resolver, path, unwritten, resolved);
  if (result != orReady) return result == orWait ? prWait : prFailed;
  output.Path = std::move(resolved.Path);
  output.Identity = std::move(resolved.Identity);
  output.Folders = std::move(resolved.Folders);
  // Only a file that was there before the run can have another name: one the run makes
  // has one link.
  struct stat info;
  if (resolved.Existed && lstat(output.Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_nlink > 1)
    output.Identity = {IdentityOf(info), std::string()};
  output.Ready = true;
  return prReady;
}

// O_NOFOLLOW: a symbolic link as the last component is refused, dangling or not, and left
// as it is; O_EXCL never follows one either.
bool OpenPreparedOutput(const TPreparedOutput& output, TFile& file,
                        const TProtectedFiles* protectedFiles) {
  CloseFile(file);
  if (!output.Ready) return false;
  return OpenOutputAt(output.Path, O_NOFOLLOW, O_NOFOLLOW, file, protectedFiles);
}

// The record goes first: a file whose record is gone is complete, and stays.
void CloseFile(TFile& file) {
  ForgetOutput(file);
  if (file.Handle >= 0) close(static_cast<int>(file.Handle));
  file.Handle = -1;
}

bool GetFileSize(const TFile& file, uint64_t& size) {
  struct stat info;
  if (fstat(static_cast<int>(file.Handle), &info) != 0) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

size_t ReadBytes(TFile& file, void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t got = read(static_cast<int>(file.Handle), out + done,
                       std::min<size_t>(count - done, SSIZE_MAX));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool ReadBytesAt(const TFile& file, uint64_t offset, void* buffer, size_t count) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (offset + done > static_cast<uint64_t>(INT64_MAX)) return false;
    ssize_t got = pread(static_cast<int>(file.Handle), out + done,
                        std::min<size_t>(count - done, SSIZE_MAX),
                        static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool SeekTo(TFile& file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return lseek(static_cast<int>(file.Handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool WriteBytes(TFile& file, const void* buffer, size_t count) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t put = write(static_cast<int>(file.Handle), in + done,
                        std::min<size_t>(count - done, SSIZE_MAX));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool WriteBytesAt(const TFile& file, uint64_t offset, const void* buffer, size_t count) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (offset + done > static_cast<uint64_t>(INT64_MAX)) return false;
    ssize_t put = pwrite(static_cast<int>(file.Handle), in + done,
                         std::min<size_t>(count - done, SSIZE_MAX),
                         static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Blocks allocated past the end (FALLOC_FL_KEEP_SIZE): a write into them reserves and
// maps nothing more, and the file grows with its writes alone.
bool ReserveFileRoom(const TFile& file, uint64_t bytes) {
  if (bytes == 0 || bytes > static_cast<uint64_t>(INT64_MAX)) return false;
  int result;
  do result = fallocate(static_cast<int>(file.Handle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// Blocks allocated past the end stay with the file after it is closed; a truncation to
// its own length frees them.
void ReleaseFileRoom(const TFile& file) {
  struct stat info;
  if (fstat(static_cast<int>(file.Handle), &info) != 0) return;
  int result;
  do result = ftruncate(static_cast<int>(file.Handle), info.st_size);
  while (result != 0 && errno == EINTR);
}

// copy_file_range moves the bytes inside the kernel (on file systems that can, by sharing
// blocks). Where it cannot (another file system on an older kernel, a file system without
// it) it fails at once, and the rest goes through a buffer, which also tells a failed read
// from a failed write.
TCopyResult CopyBytesAt(const TFile& from, uint64_t offset, uint64_t count, TFile& to) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || count > static_cast<uint64_t>(INT64_MAX) - offset)
    return crReadFailed;
  off_t in = static_cast<off_t>(offset);
  uint64_t done = 0;
  while (done < count) {
    ssize_t copied = copy_file_range(static_cast<int>(from.Handle), &in, static_cast<int>(to.Handle),
                                     nullptr, std::min<uint64_t>(count - done, 1u << 30), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) break;
    done += static_cast<uint64_t>(copied);
  }
  if (done == count) return crCopied;
  return CopyBytesThroughBuffer(from, offset + done, count - done, to);
}

bool CopiesInsideSystem() { return true; }

void CreateDirectoryChain(TFileSystem& fileSystem, const std::string& directory) {
  Resolved(fileSystem, NativePath(directory), rpCreateDirectories);
}

std::string SystemTextOfAnsi(const std::string& name) { return Utf8OfWindows1252(name); }

std::string NameFileTextOfAnsi(const std::string& name) { return Utf8OfWindows1252(name); }

std::string AnsiOfSystemText(const std::string& text) { return text; }

void QueueConsoleLine(const std::string& line) {
  AddConsoleLine(line.data(), line.size(), FlushConsoleBlock);
}

void FlushConsole() {
  if (!ConsoleBlockEmpty()) FlushConsoleBlock();
}

namespace {

// Windows-1252 casing: ASCII letters, the Latin-1 letters 0xC0-0xDE / 0xE0-0xFE (without
// the multiplication and division signs 0xD7 and 0xF7), and the four letters that the code
// page puts in 0x80-0x9F.
unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
  }
  return c;
}

unsigned char LowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
  }
  return c;
}

struct TCaseTables {
  unsigned char Upper[256];
  unsigned char Lower[256];
};

const TCaseTables& CaseTables() {
  static const TCaseTables tables = [] {
    TCaseTables t;
    for (int c = 0; c < 256; ++c) {
      t.Upper[c] = UpperOf(static_cast<unsigned char>(c));
      t.Lower[c] = LowerOf(static_cast<unsigned char>(c));
    }
    return t;
  }();
  return tables;
}

}  // namespace

void AnsiUpperCase(std::string& text) {
  const unsigned char* table = CaseTables().Upper;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

void AnsiLowerCase(std::string& text) {
  const unsigned char* table = CaseTables().Lower;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

__attribute__((weak)) const TVersionRecord* CompiledVersionRecord() { return nullptr; }

// The running program is recognised by its file, not by its path, so that any path to it
// gives its record.
TVersionRecord ReadVersionRecord(const std::string& fileName) {
  const TVersionRecord* compiled = CompiledVersionRecord();
  struct stat file, own;
  if (compiled == nullptr || stat(fileName.c_str(), &file) != 0 ||
      stat(GetOwnExecutablePath().c_str(), &own) != 0 || file.st_dev != own.st_dev ||
      file.st_ino != own.st_ino)
    return TVersionRecord();
  return *compiled;
}

// The kernel's link to the running image: it names the executable even when it was started
// through a symlink or has been replaced on disk since.
std::string GetOwnExecutablePath() { return "/proc/self/exe"; }

unsigned UsableProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

// A descriptor is free when fcntl does not know it. A limit this high leaves room for
// every thread whatever is open, so the descriptors below it are counted only under a
// lower one.
uint64_t OpenFileRoom() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  const rlim_t kCountedBelow = 4096;
  if (limit.rlim_cur >= kCountedBelow) return limit.rlim_cur;
  uint64_t room = 0;
  for (int fd = 0; fd < static_cast<int>(limit.rlim_cur); ++fd)
    room += fcntl(fd, F_GETFD) < 0 && errno == EBADF;
  return room;
}

uint64_t AddressSpaceLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}
