// The platform layer on POSIX: descriptors, a directory listing matched against the mask,
// Windows-1252 casing by table, and a version record kept in an ELF section.
#include "platform.h"

#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "wildcard.h"

// signal() fails only for an invalid signal number.
void PrepareProcess() { (void)signal(SIGXFSZ, SIG_IGN); }

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

size_t DirectoryPrefixLength(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathDelimiter(path[i - 1])) return i;
  return 0;
}

std::string NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

bool IsSpecialPathComponent(const std::string& component) { return component == ".."; }

static bool IsRegularFile(const std::string& path) {
  struct stat info;
  // stat follows symlinks: a link to a file counts as that file, a link to a directory or
  // a dangling link as nothing. Pipes and devices are left out too: opening a pipe would
  // wait for a writer that never comes.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> FindFiles(const std::string& mask) {
  size_t prefixLength = DirectoryPrefixLength(mask);
  std::string directory = NativePath(mask.substr(0, prefixLength));
  std::string pattern = mask.substr(prefixLength);
  std::vector<std::string> names;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesWildcard(pattern, name)) continue;
    if (entry->d_type != DT_REG && !IsRegularFile(directory + name)) continue;
    names.push_back(name);
  }
  closedir(listing);
  // A directory listing has no order of its own; deliver the matches the way an NTFS
  // search does, by upper-cased name, so that every run walks the same sequence.
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) {
    std::string key = name;
    AnsiUpperCase(key);
    keyed.emplace_back(std::move(key), std::move(name));
  }
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
  return names;
}

bool OpenInputFile(const std::string& path, TOpenMode, TFile& file) {
  CloseFile(file);
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  file.Handle = fd;
  return true;
}

static bool IsSameFile(const struct stat& info, const TFile& other) {
  struct stat otherInfo;
  return fstat(static_cast<int>(other.Handle), &otherInfo) == 0 &&
         info.st_dev == otherInfo.st_dev && info.st_ino == otherInfo.st_ino;
}

bool OpenOutputFile(const std::string& path, TFile& file, const TFile* input) {
  CloseFile(file);
  int fd;
  // A file made by this very call is empty, regular and not the input: nothing to check.
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    file.Handle = fd;
    return true;
  }
  if (errno != EEXIST) return false;
  // Something is there already (a file, a device, a symlink to either). Opened without
  // O_TRUNC: it is truncated only once it is known not to be the input being read.
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || (input && input->Handle >= 0 && IsSameFile(info, *input))) {
    close(fd);
    return false;
  }
  // Only a regular file with content is truncated. Devices such as /dev/full cannot be and
  // need not be; an empty file is left alone, because ext4 takes a truncation to 0 as a
  // file being replaced and starts writing its data out at close, which costs several
  // times what the write itself does.
  if (S_ISREG(info.st_mode) && info.st_size > 0 && ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  file.Handle = fd;
  return true;
}

void CloseFile(TFile& file) {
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

void CreateDirectoryChain(const std::string& directory) {
  std::string path = NativePath(directory);
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      // A missing parent was not made; the rest cannot be made either.
      struct stat info;
      if (stat(part.c_str(), &info) != 0) return;
    }
  }
}

// Windows-1252 casing: ASCII letters, the Latin-1 letters 0xC0-0xDE / 0xE0-0xFE (without
// the multiplication and division signs 0xD7 and 0xF7), and the four letters that the code
// page puts in 0x80-0x9F.
static unsigned char UpperOf(unsigned char c) {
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

static unsigned char LowerOf(unsigned char c) {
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

static const TCaseTables& CaseTables() {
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

void AnsiUpperCase(std::string& text) {
  const unsigned char* table = CaseTables().Upper;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

void AnsiLowerCase(std::string& text) {
  const unsigned char* table = CaseTables().Lower;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

// The version record is the ELF section ".verrec" of the executable: lines of
// "<query path>=<value>", for example
//   \VarFileInfo\Translation=040904E4
//   \StringFileInfo\040904E4\FileVersion=1.0.0.0 (3f2a9c1)
// where each translation is eight hex digits, language then code page.
static const char kRecordSection[] = ".verrec";

static bool FindRecordSection(const TFile& file, uint64_t& offset, uint64_t& size) {
  uint64_t fileSize;
  Elf64_Ehdr header;
  if (!GetFileSize(file, fileSize) || !ReadBytesAt(file, 0, &header, sizeof header))
    return false;
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return false;
  uint64_t tableBytes = uint64_t{header.e_shnum} * sizeof(Elf64_Shdr);
  if (header.e_shoff > fileSize || tableBytes > fileSize - header.e_shoff) return false;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadBytesAt(file, header.e_shoff, sections.data(), tableBytes)) return false;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset) return false;
  std::string nameBytes(names.sh_size, '\0');
  if (!ReadBytesAt(file, names.sh_offset, nameBytes.data(), nameBytes.size())) return false;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= nameBytes.size() || section.sh_type == SHT_NOBITS) continue;
    if (strcmp(nameBytes.c_str() + section.sh_name, kRecordSection) != 0) continue;
    if (section.sh_offset > fileSize || section.sh_size > fileSize - section.sh_offset ||
        section.sh_size > UINT32_MAX)
      return false;
    offset = section.sh_offset;
    size = section.sh_size;
    return true;
  }
  return false;
}

uint32_t GetVersionRecordSize(const std::string& fileName) {
  TFile file;
  uint64_t offset, size;
  if (!OpenInputFile(fileName, omRead, file) || !FindRecordSection(file, offset, size))
    return 0;
  return static_cast<uint32_t>(size);
}

bool ReadVersionRecord(const std::string& fileName, std::vector<char>& record) {
  TFile file;
  uint64_t offset, size;
  if (!OpenInputFile(fileName, omRead, file) || !FindRecordSection(file, offset, size))
    return false;
  record.assign(size, '\0');
  return ReadBytesAt(file, offset, record.data(), record.size());
}

static bool ParseTranslations(const std::string& text, std::string& value) {
  value.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text.size() - i < 8) return false;
    uint32_t pair = 0;
    for (size_t k = 0; k < 8; ++k) {
      char c = text[i + k];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) return false;
      pair = pair << 4 | static_cast<uint32_t>(digit);
    }
    // Language in the low half, code page in the high half, as a version resource has it.
    uint32_t entry = pair >> 16 | (pair & 0xFFFF) << 16;
    for (int b = 0; b < 4; ++b) value.push_back(static_cast<char>(entry >> (8 * b) & 0xFF));
    i += 8;
  }
  return !value.empty();
}

bool QueryVersionValue(const std::vector<char>& record, const std::string& subBlock,
                       std::string& value) {
  std::string text(record.begin(), record.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t equals = line.find('=');
    if (equals == std::string::npos || line.compare(0, equals, subBlock) != 0) continue;
    std::string raw = line.substr(equals + 1);
    raw.erase(std::find(raw.begin(), raw.end(), '\0'), raw.end());
    if (subBlock == "\\VarFileInfo\\Translation") return ParseTranslations(raw, value);
    value = raw;
    return true;
  }
  return false;
}

// The kernel's link to the running image: it names the executable even when it was started
// through a symlink or has been replaced on disk since.
std::string GetOwnExecutablePath() { return "/proc/self/exe"; }
