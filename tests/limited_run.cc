#include "limited_run.h"

#include <filesystem>

#include "run_tool.h"

namespace {

// A tool built with a sanitizer is held to 1 GiB by the sanitizer's own limits; the
// options of a ThreadSanitizer run are kept.
const char* const kMemoryLimit =
    kToolsUnderSanitizer
        ? "ASAN_OPTIONS=hard_rss_limit_mb=1024:max_allocation_size_mb=1024:allocator_may_return_null=1 "
          "TSAN_OPTIONS=\"$TSAN_OPTIONS:hard_rss_limit_mb=1024:max_allocation_size_mb=1024:"
          "allocator_may_return_null=1\" "
        : "ulimit -v 1048576; ";

const char kTimeLimit[] = "timeout 60 ";
const char kPeakTag[] = "peak-kib ";

}  // namespace

bool CanMeasurePeakMemory() { return std::filesystem::exists("/usr/bin/time"); }

TLimitedRun RunLimited(const std::string& command, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& shellPrefix) {
  std::string prefix = shellPrefix + kMemoryLimit + kTimeLimit + "/usr/bin/time -q -f '" +
                       kPeakTag + "%M'";
  TRunResult run = RunTool(command, args, directory, prefix);
  TLimitedRun result;
  result.ExitStatus = run.ExitStatus;
  result.Lines = Lines(run.Output);
  // /usr/bin/time reports last, on standard error, which RunTool merges with the output;
  // -q keeps it from adding a line for a status other than 0.
  if (!result.Lines.empty() && result.Lines.back().rfind(kPeakTag, 0) == 0) {
    result.PeakKiB = std::stol(result.Lines.back().substr(sizeof kPeakTag - 1));
    result.Lines.pop_back();
  }
  return result;
}
