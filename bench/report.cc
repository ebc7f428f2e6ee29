// The report of bench/run.sh, printed as Markdown: the table of every command's median,
// min-max and peak memory, then the targets, each a ratio of two commands timed side by
// side in one group, or a limit, with its verdict.
//   report RESULTS WORK CORES RUNS ROUNDS WARMUP SMOKE GROUP...
// RESULTS holds hyperfine's GROUP.ROUND.csv files, rss.csv ("group,command,KiB" lines),
// groups.csv ("group,when,commit,load average" lines) and decoder.log (decode_speed's
// output); a group without results is left out. WORK is the workload, whose largest file and
// largest audio data chunk set the memory limits. Exits 0 whatever the verdicts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "chunk_header.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct TCommandTimes {
  std::string Group;
  std::string Command;
  std::vector<double> RoundMedians;
  double Low = 0;
  double High = 0;
  double Median = 0;  // of RoundMedians
};

struct TResults {
  std::vector<TCommandTimes> Commands;  // in the order of the groups and their commands
  std::map<std::string, double> PeakKiB;  // by "group/command"
  std::vector<std::vector<std::string>> Groups;  // group, when, commit, load average
  double DecoderSpeed = NAN;  // million samples/s of the slowest channel count
};

std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) {
    field.erase(std::remove(field.begin(), field.end(), '"'), field.end());
    fields.push_back(field);
  }
  return fields;
}

double MedianOf(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TCommandTimes* FindCommand(TResults& results, const std::string& group,
                           const std::string& command) {
  for (TCommandTimes& times : results.Commands)
    if (times.Group == group && times.Command == command) return &times;
  return nullptr;
}

// One round of a group: hyperfine's columns command, mean, stddev, median, user, system,
// min, max.
void ReadRound(const fs::path& csv, const std::string& group, TResults& results) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields = SplitCsvLine(line);
    if (fields.size() < 8) continue;
    double median = atof(fields[3].c_str()), low = atof(fields[6].c_str()),
           high = atof(fields[7].c_str());
    TCommandTimes* times = FindCommand(results, group, fields[0]);
    if (times == nullptr) {
      results.Commands.push_back({group, fields[0], {}, low, high});
      times = &results.Commands.back();
    }
    times->RoundMedians.push_back(median);
    times->Low = std::min(times->Low, low);
    times->High = std::max(times->High, high);
  }
}

TResults ReadResults(const fs::path& dir, const std::vector<std::string>& groups) {
  TResults results;
  for (const std::string& group : groups)
    for (int round = 1; fs::exists(dir / (group + "." + std::to_string(round) + ".csv"));
         ++round)
      ReadRound(dir / (group + "." + std::to_string(round) + ".csv"), group, results);
  for (TCommandTimes& times : results.Commands) times.Median = MedianOf(times.RoundMedians);

  std::ifstream rss(dir / "rss.csv");
  std::string line;
  while (std::getline(rss, line)) {
    std::vector<std::string> fields = SplitCsvLine(line);
    if (fields.size() == 3) results.PeakKiB[fields[0] + "/" + fields[1]] = atof(fields[2].c_str());
  }

  std::ifstream groupsRun(dir / "groups.csv");
  while (std::getline(groupsRun, line)) {
    std::vector<std::string> fields = SplitCsvLine(line);
    if (fields.size() == 4) results.Groups.push_back(fields);
  }

  std::ifstream decoder(dir / "decoder.log");
  const std::regex speed(R"(([0-9.]+) million samples)");
  while (std::getline(decoder, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, speed)) continue;
    double value = atof(match[1].str().c_str());
    if (std::isnan(results.DecoderSpeed) || value < results.DecoderSpeed)
      results.DecoderSpeed = value;
  }
  return results;
}

uint64_t LargestFile(const std::vector<fs::path>& trees) {
  uint64_t largest = 0;
  for (const fs::path& tree : trees)
    for (const auto& entry : fs::recursive_directory_iterator(tree))
      if (entry.is_regular_file()) largest = std::max<uint64_t>(largest, entry.file_size());
  return largest;
}

// The payload size of a stream file's audio data chunk: it follows the stream chunk's
// header and the whole header chunk. 0 when the file is not a stream.
uint64_t DataChunkSize(const fs::path& path) {
  TFileSystemPtr files = NewFileSystem();  // the file was written by another process
  TFile file;
  TChunkHeader stream, header, data;
  if (!OpenInputFile(*files, path.string(), omRead, file) || !ReadChunkHeader(file, stream) ||
      !ReadChunkHeader(file, header) ||
      !SeekTo(file, 2 * uint64_t{kChunkHeaderBytes} + header.ChunkSize) ||
      !ReadChunkHeader(file, data))
    return 0;
  return data.ChunkSize;
}

uint64_t LargestDataChunk(const std::vector<fs::path>& dirs) {
  uint64_t largest = 0;
  for (const fs::path& dir : dirs)
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".RWS")
        largest = std::max(largest, DataChunkSize(entry.path()));
  return largest;
}

double Median(const TResults& results, const std::string& group, const std::string& command) {
  for (const TCommandTimes& times : results.Commands)
    if (times.Group == group && times.Command == command) return times.Median;
  return NAN;
}

double Ratio(const TResults& results, const std::string& group, const std::string& a,
             const std::string& b) {
  return Median(results, group, a) / Median(results, group, b);
}

// A figure of a group that did not run is left out.
void PrintInfo(const char* what, double value) {
  if (!std::isnan(value)) printf("| %s | %.2f | | for reference |\n", what, value);
}

// A figure held to `limit`, from below (`below`: at most the limit) or from above.
void PrintTarget(const char* what, double value, double limit, bool below) {
  if (std::isnan(value)) {
    printf("| %s | | %s %g | not measured |\n", what, below ? "<=" : ">=", limit);
    return;
  }
  bool holds = !std::isnan(value) && (below ? value <= limit : value >= limit);
  printf("| %s | %.2f | %s %g | %s |\n", what, value, below ? "<=" : ">=", limit,
         holds ? "holds" : "MISSED");
}

// The highest peak of the commands whose "group/command" key matches `pattern`; NaN when
// none ran.
double HighestPeakMiB(const TResults& results, const std::regex& pattern) {
  double highest = NAN;
  for (const auto& [key, kib] : results.PeakKiB)
    if (std::regex_match(key, pattern) && !(kib / 1024 <= highest)) highest = kib / 1024;
  return highest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9) {
    fprintf(stderr, "usage: report RESULTS WORK CORES RUNS ROUNDS WARMUP SMOKE GROUP...\n");
    return 2;
  }
  const fs::path resultsDir = argv[1], work = argv[2];
  const int cores = atoi(argv[3]), runs = atoi(argv[4]), rounds = atoi(argv[5]),
            warmup = atoi(argv[6]);
  const bool smoke = atoi(argv[7]) != 0;
  const TResults results = ReadResults(resultsDir, {argv + 8, argv + argc});
  const double largestEntry = static_cast<double>(
      LargestFile({work / "game" / "files", work / "small" / "files"}));
  const double largestChunk =
      static_cast<double>(LargestDataChunk({work / "audio", work / "audio_small"}));

  if (smoke)
    printf("Smoke run on a tiny workload: it checks the outputs; its figures mean nothing.\n\n");
  printf("%d cores; %d round(s) of %d warm-up and %d timed run(s) per command, side by\n",
         cores, rounds, warmup, runs);
  printf("side; the median of the round medians in seconds, min-max over all timed runs.\n\n");
  if (!results.Groups.empty()) {
    printf("| work | measured | commit | load average (1, 5, 15 min) |\n|---|---|---|---|\n");
    for (const std::vector<std::string>& group : results.Groups)
      printf("| %s | %s | %s | %s |\n", group[0].c_str(), group[1].c_str(), group[2].c_str(),
             group[3].c_str());
    printf("\n");
  }
  printf("| work | command | median s | min-max s | peak RSS MiB |\n|---|---|---|---|---|\n");
  for (const TCommandTimes& times : results.Commands) {
    auto peak = results.PeakKiB.find(times.Group + "/" + times.Command);
    printf("| %s | %s | %.3f | %.3f-%.3f | %.1f |\n", times.Group.c_str(),
           times.Command.c_str(), times.Median, times.Low, times.High,
           (peak == results.PeakKiB.end() ? 0 : peak->second) / 1024);
  }

  printf("\n| target | measured | limit | verdict |\n|---|---|---|---|\n");
  const TResults& t = results;
  // Each Vendle row against the limit loop of its group, the same entries written to the
  // same tree on as many threads with nothing kept in order; and against the peers.
  PrintTarget("game zlib: Vendle / limit loop", Ratio(t, "game_zlib", "Vendle", "limit loop"),
              1.3, true);
  PrintInfo("game zlib: Vendle 1 thread / limit loop 1 thread",
            Ratio(t, "game_zlib", "Vendle 1 thread", "limit loop 1 thread"));
  PrintTarget("game zlib: Vendle / bsdtar", Ratio(t, "game_zlib", "Vendle", "bsdtar -xf"), 0.10,
              true);
  PrintTarget("game zlib, both pinned to one core: Vendle / bsdtar",
              Ratio(t, "game_zlib", "Vendle pinned", "bsdtar pinned"), 0.60, true);
  PrintInfo("game zlib: Vendle 1 thread / bsdtar",
            Ratio(t, "game_zlib", "Vendle 1 thread", "bsdtar -xf"));
  PrintInfo("game zlib: Vendle / unzip", Ratio(t, "game_zlib", "Vendle", "unzip -q"));
  PrintTarget("game stored: Vendle / limit loop",
              Ratio(t, "game_stored", "Vendle", "limit loop"), 1.3, true);
  PrintInfo("game stored: Vendle 1 thread / limit loop 1 thread",
            Ratio(t, "game_stored", "Vendle 1 thread", "limit loop 1 thread"));
  PrintTarget("game stored: Vendle / cp -r", Ratio(t, "game_stored", "Vendle", "cp -r"), 0.30,
              true);
  PrintInfo("game stored: Vendle 1 thread / cp -r",
            Ratio(t, "game_stored", "Vendle 1 thread", "cp -r"));
  PrintTarget("small zlib: Vendle / limit loop", Ratio(t, "small_zlib", "Vendle", "limit loop"),
              1.3, true);
  PrintInfo("small zlib: Vendle 1 thread / limit loop 1 thread",
            Ratio(t, "small_zlib", "Vendle 1 thread", "limit loop 1 thread"));
  PrintTarget("small zlib: Vendle / unzip", Ratio(t, "small_zlib", "Vendle", "unzip -q"), 0.15,
              true);
  PrintInfo("small zlib: Vendle 1 thread / unzip",
            Ratio(t, "small_zlib", "Vendle 1 thread", "unzip -q"));
  PrintTarget("small stored: Vendle / limit loop",
              Ratio(t, "small_stored", "Vendle", "limit loop"), 1.3, true);
  PrintInfo("small stored: Vendle 1 thread / limit loop 1 thread",
            Ratio(t, "small_stored", "Vendle 1 thread", "limit loop 1 thread"));
  PrintTarget("small stored: Vendle / tar", Ratio(t, "small_stored", "Vendle", "tar -xf"), 0.20,
              true);
  PrintInfo("small stored: Vendle 1 thread / tar",
            Ratio(t, "small_stored", "Vendle 1 thread", "tar -xf"));
  PrintTarget("no names: Vendle / limit loop",
              Ratio(t, "names", "Vendle no names", "limit loop no names"), 1.3, true);
  // The name file is read before the first entry, on one thread: against the run on the
  // machine's cores its time weighs more, so the limit holds the sequential pair.
  PrintTarget("1M names, 1 thread: added time / run without",
              Ratio(t, "names", "Vendle 1 thread 1M names", "Vendle 1 thread no names") - 1, 0.5,
              true);
  PrintInfo("1M names: added time / run without",
            Ratio(t, "names", "Vendle 1M names", "Vendle no names") - 1);
  PrintTarget("big audio: Lirrup / WAV write floor",
              Ratio(t, "audio_big", "Lirrup", "WAV write floor"), 1.3, true);
  PrintTarget("big audio: Lirrup / sox", Ratio(t, "audio_big", "Lirrup", "sox"), 0.06, true);
  PrintInfo("big audio: Lirrup 1 thread / sox", Ratio(t, "audio_big", "Lirrup 1 thread", "sox"));
  PrintTarget("small audio: Lirrup / sox", Ratio(t, "audio_small", "Lirrup", "sox"), 0.025,
              true);
  PrintInfo("small audio: Lirrup 1 thread / sox",
            Ratio(t, "audio_small", "Lirrup 1 thread", "sox"));
  PrintTarget("decoder, million samples/s", t.DecoderSpeed, 500, false);
  // The name table's memory follows the name file, not the archive: the names run is shown
  // above but not held to this limit. The workers hold at most 64 MiB of entries or stream
  // data beyond the largest one, and a few buffers of their own.
  PrintTarget("Vendle peak MiB, limit 2 x largest entry + 128",
              HighestPeakMiB(t, std::regex("(game|small)_[a-z]+/Vendle.*")),
              2 * largestEntry / 1048576 + 128, true);
  PrintTarget("Lirrup peak MiB, limit data chunk + 128",
              HighestPeakMiB(t, std::regex(".*/Lirrup.*")), largestChunk / 1048576 + 128, true);
  return 0;
}
