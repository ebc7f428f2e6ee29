// Every count and length from the archive is checked against the archive's size before
// room is made for it. Each entry is read with one positioned read and written with one
// write. The buffers and the inflater are kept from entry to entry; a buffer larger than
// kKeptBufferBytes is given back after its entry, so memory stays near the size of the
// largest entry.
#include "archive.h"

#include <new>

#include "buffer.h"
#include "console.h"
#include "generated_names_file.h"
#include "inflate_entry.h"
#include "little_endian.h"
#include "output_file.h"
#include "output_name.h"
#include "path_strings.h"

static const uint64_t kHeaderSize = 8;
static const uint64_t kDirEntrySize = 16;
static const size_t kKeptBufferBytes = size_t{1} << 20;

// What handling one entry needs besides the entry itself, kept for the next one.
struct TEntryWorker {
  TInflater Inflater;
  TBuffer Stored;
  TBuffer Inflated;
};

static bool ReadDirectory(const TFile& archive, uint64_t archiveSize, uint32_t entryCount,
                          TDirEntries& entries) {
  uint64_t directorySize = entryCount * kDirEntrySize;
  if (archiveSize < kHeaderSize || directorySize > archiveSize - kHeaderSize) return false;
  TBuffer raw;
  if (!AllocateBuffer(raw, directorySize) ||
      !ReadBytesAt(archive, kHeaderSize, raw.Data.get(), raw.Size))
    return false;
  try {
    entries.resize(entryCount);
  } catch (const std::bad_alloc&) {
    return false;  // a directory memory cannot hold counts as one that cannot be read
  }
  for (uint32_t i = 0; i < entryCount; ++i) {
    const unsigned char* field =
        reinterpret_cast<const unsigned char*>(raw.Data.get()) + i * kDirEntrySize;
    entries[i] = {LoadU32(field), LoadU32(field + 4), LoadU32(field + 8), LoadU32(field + 12)};
  }
  return true;
}

// The stored bytes of `entry`, which must lie inside the archive.
static bool ReadStored(const TFile& archive, uint64_t archiveSize, const TDirEntry& entry,
                       TBuffer& stored) {
  uint64_t length = entry.PackedSize != 0 ? entry.PackedSize : entry.Size;
  // No bytes are read from anywhere, also past the end: an empty entry is an empty file.
  if (length > 0 && (entry.Offset > archiveSize || length > archiveSize - entry.Offset))
    return false;
  return AllocateBuffer(stored, length) &&
         ReadBytesAt(archive, entry.Offset, stored.Data.get(), stored.Size);
}

// Reads, inflates and writes one entry (in list mode reads and inflates only). With
// `strings`, also the entry's path-like strings, up to `stringBytes` of them, found in the
// bytes that are (or would be) written.
static void ExtractEntry(TRunState& run, TEntryWorker& worker, const TFile& archive,
                         uint64_t archiveSize, const TDirEntry& entry, const std::string& name,
                         std::vector<TPathString>* strings, size_t stringBytes) {
  std::string path;
  if (!MakeOutputPath(name, path)) {
    WriteLine("    unsafe output name");
    return;
  }
  TBuffer& stored = worker.Stored;
  if (!ReadStored(archive, archiveSize, entry, stored)) {
    WriteLine("    read error");
    return;
  }
  const TBuffer* content = &stored;
  if (entry.PackedSize != 0) {
    if (InflateEntry(worker.Inflater, stored, entry.Size, worker.Inflated))
      content = &worker.Inflated;
    else
      WriteLine("    decompression error");  // the stored bytes are written instead
  }
  if (strings != nullptr && stringBytes != 0)
    *strings = ScanPathStrings(content->Data.get(), content->Size, stringBytes);
  if (run.Params.ListOnly) return;
  TFile output;
  if (!CreateOutputFile(path, output, run.Protected, run.AttemptedDirectories)) {
    WriteLine("    error opening output file");
    return;
  }
  if (!WriteBytes(output, content->Data.get(), content->Size)) WriteLine("    write error");
}

void ProcessArchive(TRunState& run, TFile& archive, const std::string& archiveName) {
  unsigned char header[kHeaderSize];
  if (ReadBytes(archive, header, sizeof header) < sizeof header) {
    WriteLine("  not a valid PAK file");
    return;
  }
  uint32_t entryCount = LoadU32(header);
  if (entryCount == 0) {
    WriteLine("  archive is empty");
    return;
  }
  uint64_t archiveSize;
  TDirEntries entries;
  if (!GetFileSize(archive, archiveSize) ||
      !ReadDirectory(archive, archiveSize, entryCount, entries)) {
    WriteLine("  error reading structures");
    return;
  }

  // The generator looks at the data only when its names are asked for.
  const bool generate = run.Params.GenNames;
  std::vector<uint32_t> unnamed;  // in directory order
  TEntryWorker worker;
  for (const TDirEntry& entry : entries) {
    std::string name;
    if (run.NamesLoaded) name = LookupName(run.Names, entry.NameHash);
    if (!name.empty()) {
      if (generate) NoteNamedEntry(run.Generator, name);  // hashed as the table holds it
      name = SystemTextOfAnsi(name);
    } else {
      if (generate) unnamed.push_back(entry.NameHash);
      if (run.Params.SkipUnknown) continue;
      // The found name is the system's own already.
      name = Format("%s_%.8X.dat", archiveName.c_str(), entry.NameHash);
    }
    WriteLine(Format("  %.8X ", entry.NameHash) + name);
    std::vector<TPathString> strings;
    ExtractEntry(run, worker, archive, archiveSize, entry, name, generate ? &strings : nullptr,
                 generate ? KeptStringRoom(run.Generator) : 0);
    TrimBuffer(worker.Stored, kKeptBufferBytes);
    TrimBuffer(worker.Inflated, kKeptBufferBytes);
    if (generate) KeepPathStrings(run.Generator, strings);
  }
  if (generate) {
    AppendGeneratedNames(run.GenNameFile,
                         GenerateNames(run.Generator, unnamed,
                                       run.NamesLoaded ? &run.Names : nullptr));
  }
}
