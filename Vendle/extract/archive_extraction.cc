// The entries of an archive (read by pak_reader.h) named, planned and written. Each entry
// is read with one positioned read and written with one write. The buffers and the inflater
// are kept from entry to entry, one set per thread; a buffer larger than kKeptBufferBytes is
// given back after its entry, so memory stays near the size of the largest entry plus the
// byte window of the entries in flight.
//
// The main thread names every entry and prepares its output in directory order: it makes
// the folders, resolves the path once and takes the output's identity (PrepareOutput), and
// cuts the entries into waves of outputs that touch no file or folder of each other
// (write_plan.h). Workers then read, inflate and write the entries of a wave side by side,
// each opening its ready path with one open, and the pool starts a wave once the waves
// before it are written; the pool's printer prints the lines in directory order and keeps
// the entries' strings for the generator. The sequential run handles each entry the same
// way, one after the other, and prints and keeps on its one thread.
#include "extract/archive_extraction.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "extract/entry_buffer.h"
#include "console.h"
#include "generator/generated_names_file.h"
#include "extract/inflate_entry.h"
#include "ordered_pool.h"
#include "extract/output_name.h"
#include "extract/pak_reader.h"
#include "generator/entry_strings.h"
#include "run_status.h"
#include "write_plan.h"

namespace {

const size_t kKeptBufferBytes = size_t{1} << 20;
const uint64_t kEntryByteWindow = uint64_t{64} << 20;
// A job of consecutive entries ends once it reads this many bytes or holds this many entries.
const uint64_t kBatchBytes = uint64_t{256} << 10;
const size_t kBatchEntries = 32;

// What handling one entry needs besides the entry itself, kept for the next one.
struct TEntryWorker {
  TInflater Inflater;
  TBuffer Stored;
  TBuffer Inflated;
};

// One entry as the main thread hands it to the work: its listing line and where it goes.
struct TEntryJob {
  TDirEntry Entry;
  std::string Listing;   // its line "  HASH name"
  bool Unsafe = false;   // its name would leave the current directory
  bool NoMemory = false;  // its output could not be prepared for want of memory
  TPreparedOutput Output;  // not Ready in list mode, or when it cannot be opened
};

// What the generator asks of an entry's bytes: its strings, prepared with the name known
// for the entry (or null) for what the generator still takes.
struct TScanRequest {
  const std::string* Name;
  TEntryWants Wants;
  TEntryStrings* Strings;
};

// The stored bytes of `entry` copied from the archive to `output` (CopyBytesAt).
void CopyStoredBytes(const TFile& archive, const TDirEntry& entry, TFile& output,
                     std::vector<std::string>& lines) {
  TCopyResult copied = CopyBytesAt(archive, entry.Offset, entry.Size, output);
  if (copied == crReadFailed) FailLine(lines, "    read error");
  if (copied == crWriteFailed) FailLine(lines, "    write error");
}

// Reads, inflates and writes one entry (in list mode reads and inflates only), appending
// its messages to `lines`. With `scan`, also prepares for the generator the path-like
// strings in the bytes that are (or would be) written (ScanEntryStrings).
// An entry that memory
// cannot hold is a read error and writes nothing. Runs on the main thread or on a worker:
// of the run it touches only what stays unchanged while entries are handled.
void ExtractEntry(const TRunState& run, TEntryWorker& worker, const TFile& archive,
                  uint64_t archiveSize, const TEntryJob& job, const TScanRequest* scan,
                  std::vector<std::string>& lines) {
  if (job.Unsafe) {
    FailLine(lines, "    unsafe output name");
    return;
  }
  const TDirEntry& entry = job.Entry;
  // A stored entry that nothing looks into goes from the archive to its file without a
  // buffer. Its bounds are checked first, so that only a failing system makes it a read
  // error after its file was opened.
  if (entry.PackedSize == 0 && scan == nullptr && !run.Params.ListOnly && !job.NoMemory &&
      StoredInsideArchive(entry, archiveSize)) {
    TFile output;
    if (!OpenPreparedOutput(job.Output, output, &run.Protected)) {
      FailLine(lines, "    error opening output file");
      return;
    }
    CopyStoredBytes(archive, entry, output, lines);
    return;
  }
  TBuffer& stored = worker.Stored;
  if (job.NoMemory || !ReadStored(archive, archiveSize, entry, stored)) {
    FailLine(lines, "    read error");
    return;
  }
  const TBuffer* content = &stored;
  if (entry.PackedSize != 0) {
    TInflateResult inflated = InflateEntry(worker.Inflater, stored, entry.Size, worker.Inflated);
    if (inflated == irNoMemory) {
      FailLine(lines, "    read error");
      return;
    }
    if (inflated == irInflated)
      content = &worker.Inflated;
    else
      FailLine(lines, "    decompression error");  // the stored bytes are written instead
  }
  if (scan != nullptr)
    *scan->Strings = ScanEntryStrings(content->Data.get(), content->Size, scan->Name, scan->Wants);
  if (run.Params.ListOnly) return;
  TFile output;
  if (!OpenPreparedOutput(job.Output, output, &run.Protected)) {
    FailLine(lines, "    error opening output file");
    return;
  }
  // A stored entry read for the scan alone is still copied inside the system where it can
  // be: that costs less than writing the bytes from the buffer, and they are the same.
  if (entry.PackedSize == 0 && entry.Size != 0 && CopiesInsideSystem()) {
    CopyStoredBytes(archive, entry, output, lines);
    return;
  }
  if (!WriteBytes(output, content->Data.get(), content->Size))
    FailLine(lines, "    write error");
}

// One entry as both paths handle it: its listing line, its work, and the worker's buffers
// trimmed for the next one. Memory that runs out on the way makes the entry a read error,
// after its listing line, with whatever it said before dropped.
void HandleEntry(const TRunState& run, TEntryWorker& worker, const TFile& archive,
                 uint64_t archiveSize, TEntryJob& job, const TScanRequest* scan,
                 std::vector<std::string>& lines) {
  lines.push_back(std::move(job.Listing));
  size_t listed = lines.size();
  try {
    ExtractEntry(run, worker, archive, archiveSize, job, scan, lines);
  } catch (const std::bad_alloc&) {
    lines.resize(listed);
    if (scan != nullptr) *scan->Strings = TEntryStrings();
    FailLine(lines, "    read error");  // short enough to need no memory of its own
  }
  TrimBuffer(worker.Stored, kKeptBufferBytes);
  TrimBuffer(worker.Inflated, kKeptBufferBytes);
}

// Names `entry` and fills `job` with its listing and output path; false when the entry is
// skipped. The name is looked up or generated; notes for the generator, in directory
// order, the named entries and the unnamed ones.
bool NameEntry(TRunState& run, const TDirEntry& entry, const std::string& archiveName,
               std::vector<uint32_t>& unnamed, TEntryJob& job, std::string& path) {
  const bool generate = run.Params.GenNames;
  std::string name;
  if (run.NamesLoaded) name = LookupName(run.Names, entry.NameHash);
  TNameOrigin origin = noLookedUp;
  if (!name.empty()) {
    if (generate) NoteNamedEntry(run.Generator, name);  // hashed as the table holds it
    name = SystemTextOfAnsi(name);
  } else {
    if (generate) unnamed.push_back(entry.NameHash);
    if (run.Params.SkipUnknown) return false;
    // The found name is the system's own already.
    name = Format("%s_%.8X.dat", archiveName.c_str(), entry.NameHash);
    origin = noFound;
  }
  job.Entry = entry;
  // "  HASH name", the hash in eight upper-case hex digits.
  job.Listing.assign(11 + name.size(), ' ');
  for (int digit = 0; digit < 8; ++digit)
    job.Listing[2 + digit] = "0123456789ABCDEF"[(entry.NameHash >> (28 - 4 * digit)) & 15];
  job.Listing.replace(11, name.size(), name);
  job.Unsafe = !MakeOutputPath(name, origin, path);
  return true;
}

// Whether the entry reaches its output: not in list mode, not for an unsafe name, not when
// its stored bytes lie outside the archive. Only such an entry's folders are made, as the
// sequential run makes them when it opens the output.
bool WillOpenOutput(const TRunState& run, const TEntryJob& job, uint64_t archiveSize) {
  return !run.Params.ListOnly && !job.Unsafe &&
         (StoredLength(job.Entry) == 0 || StoredInsideArchive(job.Entry, archiveSize));
}

// PrepareOutput for the entry's `path`, with a memory failure kept as the entry's.
TPrepareResult Prepare(TFileSystem& fileSystem, const std::string& path,
                       const std::function<bool(const TOutputIdentity&)>& unwritten,
                       TEntryJob& job) {
  try {
    return PrepareOutput(fileSystem, path, unwritten, job.Output);
  } catch (const std::bad_alloc&) {
    job.Output = TPreparedOutput();
    job.NoMemory = true;
    return prFailed;
  }
}

// The room an entry's buffers take while it is handled: its stored bytes, when the archive
// holds them, and the content they may inflate to.
uint64_t EntryBytes(const TDirEntry& entry, uint64_t archiveSize) {
  if (!StoredInsideArchive(entry, archiveSize)) return 0;
  bool inflates = entry.PackedSize != 0 && CanInflateTo(entry.PackedSize, entry.Size);
  return StoredLength(entry) + (inflates ? entry.Size : 0);
}

// EntryBytes of an entry as the workers hold it: none for a stored entry that is copied
// inside the system, which only /generatenames= (whose scan reads the bytes) and /list
// keep from being copied so.
uint64_t HeldEntryBytes(const TRunState& run, const TDirEntry& entry, uint64_t archiveSize) {
  bool copied = entry.PackedSize == 0 && !run.Params.GenNames && !run.Params.ListOnly;
  return copied ? 0 : EntryBytes(entry, archiveSize);
}

void ExtractInOrder(TRunState& run, const TFile& archive, uint64_t archiveSize,
                    const TDirEntries& entries, const std::string& archiveName,
                    std::vector<uint32_t>& unnamed) {
  // The generator looks at the data only when its names are asked for.
  const bool generate = run.Params.GenNames;
  TEntryWorker worker;
  std::vector<std::string> lines;
  std::string path;
  for (const TDirEntry& entry : entries) {
    TEntryJob job;
    if (!NameEntry(run, entry, archiveName, unnamed, job, path)) continue;
    if (WillOpenOutput(run, job, archiveSize)) Prepare(*run.Files, path, nullptr, job);
    lines.clear();
    // An entry that takes a while to read and write shows the lines before it first.
    if (EntryBytes(entry, archiveSize) >= kKeptBufferBytes) FlushLines();
    // Once no string finds room, there is nothing left to look for.
    const bool scan = generate && !run.Generator.StringsFull;
    TEntryStrings strings;
    TScanRequest request{scan ? KnownNameOf(run.Generator, entry.NameHash) : nullptr,
                         EntryWants(run.Generator), &strings};
    HandleEntry(run, worker, archive, archiveSize, job, scan ? &request : nullptr, lines);
    for (const std::string& line : lines) WriteLine(run.Console, line);
    if (scan) KeepEntryStrings(run.Generator, strings);
  }
}

// What the generator can still take (EntryWants, and whether any string still finds room),
// as the printer publishes it after each batch's keep for the main thread to hand out with:
// the main thread reads no part of the generator that the keep writes. Within an archive
// each of these only goes from wanted to not wanted, so a value the main thread reads
// before the latest keeps only asks for strings the keep then leaves out by its own bounds.
struct TPublishedWants {
  static constexpr unsigned kStrings = 1, kGuesses = 2, kJoined = 4, kPaths = 8;
  std::atomic<unsigned> Wanted{0};
};

void PublishWants(TPublishedWants& published, const TNameGenerator& generator) {
  const TEntryWants wants = EntryWants(generator);
  published.Wanted.store((generator.StringsFull ? 0 : TPublishedWants::kStrings) |
                             (wants.Guesses ? TPublishedWants::kGuesses : 0) |
                             (wants.Joined ? TPublishedWants::kJoined : 0) |
                             (wants.Paths ? TPublishedWants::kPaths : 0),
                         std::memory_order_relaxed);
}

// Consecutive entries handed to one worker as one job: small entries are many, and each
// job costs the pool a little.
struct TEntryBatch {
  std::vector<TEntryJob> Jobs;
  uint64_t Bytes = 0;  // held in buffers while the batch is handled
  uint64_t Work = 0;   // read and written: what cuts the batch
};

// For the generator the worker finds and prepares each entry's strings, with the name known
// for the entry when it was handed out (which no later entry changes); the printer keeps
// them in directory order once the batch's lines are printed, so what is kept is what the
// sequential run keeps. The batch's bytes are given back when the worker is done, but for
// what its strings hold, which stays counted until they are kept.
void SubmitBatch(TRunState& run, TOrderedPool& pool, std::vector<TEntryWorker>& workers,
                 TPublishedWants& published, const TFile& archive, uint64_t archiveSize,
                 TEntryBatch& batch) {
  if (batch.Jobs.empty()) return;
  AdmitPoolBytes(pool, batch.Bytes);
  struct TBatchRuns {
    std::vector<TEntryStrings> Strings;         // one per entry
    std::vector<std::optional<std::string>> Names;  // known for those entries
    TEntryWants Wants;
    uint64_t HeldBytes = 0;
  };
  std::shared_ptr<TBatchRuns> found;
  TPoolPrinted keep;
  // Once no string finds room, there is nothing left to look for.
  const unsigned wanted = published.Wanted.load(std::memory_order_relaxed);
  if (run.Params.GenNames && (wanted & TPublishedWants::kStrings)) {
    found = std::make_shared<TBatchRuns>();
    found->Strings.resize(batch.Jobs.size());
    found->Wants = {(wanted & TPublishedWants::kGuesses) != 0,
                    (wanted & TPublishedWants::kJoined) != 0,
                    (wanted & TPublishedWants::kPaths) != 0};
    // The known names are the main thread's own: the keep does not touch them.
    for (const TEntryJob& job : batch.Jobs) {
      const std::string* name = KnownNameOf(run.Generator, job.Entry.NameHash);
      found->Names.push_back(name ? std::optional<std::string>(*name) : std::nullopt);
    }
    keep = [&run, &pool, &published, found] {
      for (const TEntryStrings& strings : found->Strings) KeepEntryStrings(run.Generator, strings);
      PublishWants(published, run.Generator);
      FreePoolBytes(pool, found->HeldBytes);
    };
  }
  SubmitJob(
      pool,
      [&run, &pool, &workers, &archive, archiveSize, found, batch = std::move(batch)](
          unsigned w, std::vector<std::string>& lines) mutable {
        TEntryWorker& worker = workers[w];
        // Room for every line the entries can print, so that a message still finds room
        // when memory has run out.
        lines.reserve(3 * batch.Jobs.size());
        uint64_t runBytes = 0;
        for (size_t i = 0; i < batch.Jobs.size(); ++i) {
          TScanRequest request{nullptr, {}, nullptr};
          if (found)
            request = {found->Names[i] ? &*found->Names[i] : nullptr, found->Wants,
                       &found->Strings[i]};
          HandleEntry(run, worker, archive, archiveSize, batch.Jobs[i], found ? &request : nullptr,
                      lines);
          if (found) runBytes += EntryStringsBytes(found->Strings[i]);
        }
        if (found) found->HeldBytes = std::min(runBytes, batch.Bytes);
        FreePoolBytes(pool, batch.Bytes - (found ? found->HeldBytes : 0));
      },
      std::move(keep));
  batch = {};
}

// The entries handed to the run's worker threads, their lines printed in directory order.
// The outputs are prepared here, in directory order, and the entries cut into waves by the
// plan, so that of two entries of one file the later one is written last. A folder that
// would be made where an entry not yet written puts a file waits until every entry before
// it is written, as that entry's outcome decides whether the folder can be made. Entry
// buffers of at most kEntryByteWindow bytes are in flight, or one batch's alone when it is
// larger. False when no worker could be started.
bool ExtractOnWorkers(TRunState& run, const TFile& archive, uint64_t archiveSize,
                      const TDirEntries& entries, const std::string& archiveName,
                      std::vector<uint32_t>& unnamed) {
  std::vector<TEntryWorker> workers(run.Threads);
  // No keep runs before the pool starts: the generator is the main thread's here.
  TPublishedWants published;
  PublishWants(published, run.Generator);
  TOrderedPool pool;
  if (StartPool(pool, run.Threads, kEntryByteWindow, PrintLine) == 0) return false;
  TWritePlan plan;
  auto unwritten = [&plan](const TOutputIdentity& folder) {
    return IsUnwrittenFile(plan, folder);
  };
  TEntryBatch batch;
  std::string path;
  for (const TDirEntry& entry : entries) {
    TEntryJob job;
    if (!NameEntry(run, entry, archiveName, unnamed, job, path)) continue;
    if (WillOpenOutput(run, job, archiveSize)) {
      TPrepareResult prepared = Prepare(*run.Files, path, unwritten, job);
      if (prepared == prWait) {
        SubmitBatch(run, pool, workers, published, archive, archiveSize, batch);
        DrainPool(pool);
        ForgetWrittenOutputs(plan);
        prepared = Prepare(*run.Files, path, nullptr, job);
      }
      if (prepared == prReady && PlanOutput(plan, {job.Output.Identity, job.Output.Folders})) {
        SubmitBatch(run, pool, workers, published, archive, archiveSize, batch);
        StartWave(pool);
      }
    }
    batch.Bytes += HeldEntryBytes(run, entry, archiveSize);
    batch.Work += EntryBytes(entry, archiveSize);
    if (batch.Jobs.empty()) batch.Jobs.reserve(kBatchEntries);
    batch.Jobs.push_back(std::move(job));
    if (batch.Work >= kBatchBytes || batch.Jobs.size() >= kBatchEntries)
      SubmitBatch(run, pool, workers, published, archive, archiveSize, batch);
  }
  SubmitBatch(run, pool, workers, published, archive, archiveSize, batch);
  DrainPool(pool);
  return true;
}

}  // namespace

void ProcessArchive(TRunState& run, TFile& archive, const std::string& archiveName) {
  uint32_t entryCount;
  if (!ReadPakHeader(archive, entryCount)) {
    WriteFailure(run.Console, "  not a valid PAK file");
    return;
  }
  if (entryCount == 0) {
    WriteFailure(run.Console, "  archive is empty");
    return;
  }
  uint64_t archiveSize;
  TDirEntries entries;
  if (!GetFileSize(archive, archiveSize) ||
      !ReadDirectory(archive, archiveSize, entryCount, entries)) {
    WriteFailure(run.Console, "  error reading structures");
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
