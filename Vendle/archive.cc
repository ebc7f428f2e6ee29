// Every count and length from the archive is checked against the archive's size before
// room is made for it. Each entry is read with one positioned read and written with one
// write. The buffers and the inflater are kept from entry to entry, one set per thread; a
// buffer larger than kKeptBufferBytes is given back after its entry, so memory stays near
// the size of the largest entry plus the byte window of the entries in flight.
#include "archive.h"

#include <algorithm>
#include <memory>
#include <new>

#include "buffer.h"
#include "console.h"
#include "generated_names_file.h"
#include "inflate_entry.h"
#include "little_endian.h"
#include "ordered_pool.h"
#include "output_file.h"
#include "output_name.h"
#include "outputs_in_flight.h"
#include "path_strings.h"

static const uint64_t kHeaderSize = 8;
static const uint64_t kDirEntrySize = 16;
static const size_t kKeptBufferBytes = size_t{1} << 20;
static const uint64_t kEntryByteWindow = uint64_t{64} << 20;
// A job of consecutive entries ends once it holds this many bytes or entries.
static const uint64_t kBatchBytes = uint64_t{256} << 10;
static const size_t kBatchEntries = 32;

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

static uint64_t StoredLength(const TDirEntry& entry) {
  return entry.PackedSize != 0 ? entry.PackedSize : entry.Size;
}

static bool StoredInsideArchive(const TDirEntry& entry, uint64_t archiveSize) {
  uint64_t length = StoredLength(entry);
  return entry.Offset <= archiveSize && length <= archiveSize - entry.Offset;
}

// The stored bytes of `entry`, which must lie inside the archive.
static bool ReadStored(const TFile& archive, uint64_t archiveSize, const TDirEntry& entry,
                       TBuffer& stored) {
  uint64_t length = StoredLength(entry);
  // No bytes are read from anywhere, also past the end: an empty entry is an empty file.
  if (length > 0 && !StoredInsideArchive(entry, archiveSize)) return false;
  return AllocateBuffer(stored, length) &&
         ReadBytesAt(archive, entry.Offset, stored.Data.get(), stored.Size);
}

// Where the name EntryName gives `entry` comes from: the name file, or the found name of
// the archive.
static TNameOrigin NameOrigin(const TRunState& run, const TDirEntry& entry) {
  return run.NamesLoaded && !LookupName(run.Names, entry.NameHash).empty() ? noLookedUp : noFound;
}

// Reads, inflates and writes one entry (in list mode reads and inflates only), appending
// its messages to `lines`. With `pathRuns`, also finds the runs that may hold path-like
// strings in the bytes that are (or would be) written (FindPathRuns). Runs on the
// main thread or on a worker: of the run it touches only what stays unchanged while entries
// are handled, and the attempted directories, which have a lock of their own.
static void ExtractEntry(TRunState& run, TEntryWorker& worker, const TFile& archive,
                         uint64_t archiveSize, const TDirEntry& entry, const std::string& name,
                         std::string* pathRuns, std::vector<std::string>& lines) {
  std::string path;
  if (!MakeOutputPath(name, NameOrigin(run, entry), path)) {
    lines.push_back("    unsafe output name");
    return;
  }
  TBuffer& stored = worker.Stored;
  if (!ReadStored(archive, archiveSize, entry, stored)) {
    lines.push_back("    read error");
    return;
  }
  const TBuffer* content = &stored;
  if (entry.PackedSize != 0) {
    if (InflateEntry(worker.Inflater, stored, entry.Size, worker.Inflated))
      content = &worker.Inflated;
    else
      lines.push_back("    decompression error");  // the stored bytes are written instead
  }
  if (pathRuns != nullptr) *pathRuns = FindPathRuns(content->Data.get(), content->Size);
  if (run.Params.ListOnly) return;
  TFile output;
  if (!CreateOutputFile(path, output, run.Protected, run.AttemptedDirectories)) {
    lines.push_back("    error opening output file");
    return;
  }
  if (!WriteBytes(output, content->Data.get(), content->Size))
    lines.push_back("    write error");
}

// The name `entry` is written under, in the system's form: looked up or generated; false
// when the entry is skipped. `keyName` is that name before it was put in the system's form,
// for the pool's key, folded the way the system folds names. Notes for the generator, in
// directory order, the named entries and the unnamed ones.
static bool EntryName(TRunState& run, const TDirEntry& entry, const std::string& archiveName,
                      std::vector<uint32_t>& unnamed, std::string& name, std::string& keyName) {
  const bool generate = run.Params.GenNames;
  if (run.NamesLoaded) name = LookupName(run.Names, entry.NameHash);
  if (!name.empty()) {
    if (generate) NoteNamedEntry(run.Generator, name);  // hashed as the table holds it
    keyName = name;
    name = SystemTextOfAnsi(name);
    return true;
  }
  if (generate) unnamed.push_back(entry.NameHash);
  if (run.Params.SkipUnknown) return false;
  // The found name is system text already; the key folds it in the code page, as it folds
  // the looked-up names.
  name = Format("%s_%.8X.dat", archiveName.c_str(), entry.NameHash);
  keyName = AnsiOfSystemText(name);
  return true;
}

static std::string ListingLine(const TDirEntry& entry, const std::string& name) {
  return Format("  %.8X ", entry.NameHash) + name;
}

// The room an entry's buffers take while it is handled: its stored bytes, when the archive
// holds them, and the content they may inflate to.
static uint64_t EntryBytes(const TDirEntry& entry, uint64_t archiveSize) {
  if (!StoredInsideArchive(entry, archiveSize)) return 0;
  bool inflates = entry.PackedSize != 0 && CanInflateTo(entry.PackedSize, entry.Size);
  return StoredLength(entry) + (inflates ? entry.Size : 0);
}

// One entry as both paths handle it: its listing line, its work, and the worker's buffers
// trimmed for the next one.
static void HandleEntry(TRunState& run, TEntryWorker& worker, const TFile& archive,
                        uint64_t archiveSize, const TDirEntry& entry, const std::string& name,
                        std::string* pathRuns, std::vector<std::string>& lines) {
  lines.push_back(ListingLine(entry, name));
  ExtractEntry(run, worker, archive, archiveSize, entry, name, pathRuns, lines);
  TrimBuffer(worker.Stored, kKeptBufferBytes);
  TrimBuffer(worker.Inflated, kKeptBufferBytes);
}

static void ExtractInOrder(TRunState& run, const TFile& archive, uint64_t archiveSize,
                           const TDirEntries& entries, const std::string& archiveName,
                           std::vector<uint32_t>& unnamed) {
  // The generator looks at the data only when its names are asked for.
  const bool generate = run.Params.GenNames;
  TEntryWorker worker;
  std::vector<std::string> lines;
  for (const TDirEntry& entry : entries) {
    std::string name, keyName;
    if (!EntryName(run, entry, archiveName, unnamed, name, keyName)) continue;
    lines.clear();
    // Once no string finds room, there is nothing left to look for.
    const bool scan = generate && !run.Generator.StringsFull;
    std::string pathRuns;
    HandleEntry(run, worker, archive, archiveSize, entry, name, scan ? &pathRuns : nullptr,
                lines);
    for (const std::string& line : lines) WriteLine(line);
    if (scan) KeepPathRuns(run.Generator, pathRuns, &entry.NameHash);
  }
}

// Consecutive entries handed to one worker as one job: small entries are many, and each
// job costs the pool a little.
struct TEntryBatch {
  std::vector<TDirEntry> Entries;
  std::vector<std::string> Names;
  std::vector<std::string> Keys;
  uint64_t Bytes = 0;
};

// For the generator the worker only finds the runs of each entry's strings; the main thread
// keeps their strings in directory order once the batch's lines are printed, so what is
// kept is what the sequential run keeps. The batch's bytes are given back when the worker
// is done, but for what its runs hold, which stays counted until they are kept.
static void SubmitBatch(TRunState& run, TOrderedPool& pool, std::vector<TEntryWorker>& workers,
                        const TFile& archive, uint64_t archiveSize, TEntryBatch& batch) {
  if (batch.Entries.empty()) return;
  AdmitPoolBytes(pool, batch.Bytes);
  std::vector<std::string> keys = std::move(batch.Keys);
  struct TBatchRuns {
    std::vector<std::string> Runs;  // one per entry
    std::vector<uint32_t> Hashes;   // of those entries
    uint64_t HeldBytes = 0;
  };
  std::shared_ptr<TBatchRuns> found;
  TPoolPrinted keep;
  // Once no string finds room, there is nothing left to look for.
  if (run.Params.GenNames && !run.Generator.StringsFull) {
    found = std::make_shared<TBatchRuns>();
    found->Runs.resize(batch.Entries.size());
    for (const TDirEntry& entry : batch.Entries) found->Hashes.push_back(entry.NameHash);
    keep = [&run, &pool, found] {
      for (size_t i = 0; i < found->Runs.size(); ++i)
        KeepPathRuns(run.Generator, found->Runs[i], &found->Hashes[i]);
      FreePoolBytes(pool, found->HeldBytes);
    };
  }
  SubmitJob(
      pool, std::move(keys),
      [&run, &pool, &workers, &archive, archiveSize, found, batch = std::move(batch)](
          unsigned w, std::vector<std::string>& lines) {
        TEntryWorker& worker = workers[w];
        uint64_t runBytes = 0;
        for (size_t i = 0; i < batch.Entries.size(); ++i) {
          std::string* runs = found ? &found->Runs[i] : nullptr;
          HandleEntry(run, worker, archive, archiveSize, batch.Entries[i], batch.Names[i], runs,
                      lines);
          if (runs) runBytes += runs->capacity();
        }
        if (found) found->HeldBytes = std::min(runBytes, batch.Bytes);
        FreePoolBytes(pool, batch.Bytes - (found ? found->HeldBytes : 0));
      },
      std::move(keep));
  batch = {};
}

// The entries handed to the run's worker threads, their lines printed in directory order.
// Entries of one output are written in directory order, so the later one wins; an entry
// whose output needs the earlier ones written first waits for all of them, and one whose
// output another name may reach (a link) is written alone, as keys cannot tell its writes
// from those of the other name. Entry buffers of at most kEntryByteWindow bytes are in
// flight, or one batch's alone when it is larger. False when no worker could be started.
static bool ExtractOnWorkers(TRunState& run, const TFile& archive, uint64_t archiveSize,
                             const TDirEntries& entries, const std::string& archiveName,
                             std::vector<uint32_t>& unnamed) {
  std::vector<TEntryWorker> workers(run.Threads);
  TOrderedPool pool;
  if (StartPool(pool, run.Threads, kEntryByteWindow, WriteLine) == 0) return false;
  TOutputsInFlight inFlight;
  TEntryBatch batch;
  for (const TDirEntry& entry : entries) {
    std::string name, keyName, path, systemPath;
    if (!EntryName(run, entry, archiveName, unnamed, name, keyName)) continue;
    bool alone = false;
    TNameOrigin origin = NameOrigin(run, entry);
    // An entry whose name is refused writes nothing and needs no key; the key is made of
    // the same path in the code page.
    if (!run.Params.ListOnly && MakeOutputPath(name, origin, systemPath)) {
      (void)MakeOutputPath(keyName, origin, path);
      alone = OutputMayAlias(systemPath);
      if (alone || !AddOutputInFlight(inFlight, path)) {
        SubmitBatch(run, pool, workers, archive, archiveSize, batch);
        DrainPool(pool);
        inFlight = {};
        if (!alone) AddOutputInFlight(inFlight, path);
      }
      batch.Keys.push_back(OutputKey(path));
    }
    batch.Entries.push_back(entry);
    batch.Names.push_back(name);
    batch.Bytes += EntryBytes(entry, archiveSize);
    if (alone) {
      SubmitBatch(run, pool, workers, archive, archiveSize, batch);
      DrainPool(pool);
    } else if (batch.Bytes >= kBatchBytes || batch.Entries.size() >= kBatchEntries) {
      SubmitBatch(run, pool, workers, archive, archiveSize, batch);
    }
  }
  SubmitBatch(run, pool, workers, archive, archiveSize, batch);
  DrainPool(pool);
  return true;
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

  std::vector<uint32_t> unnamed;  // in directory order
  if (run.Threads <= 1 || entries.size() < 2 ||
      !ExtractOnWorkers(run, archive, archiveSize, entries, archiveName, unnamed))
    ExtractInOrder(run, archive, archiveSize, entries, archiveName, unnamed);
  if (run.Params.GenNames) {
    AppendGeneratedNames(run.GenNameFile,
                         GenerateNames(run.Generator, unnamed,
                                       run.NamesLoaded ? &run.Names : nullptr));
  }
}
