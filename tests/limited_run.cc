#include "limited_run.h"

#include <filesystem>

#include "run_tool.h"

// A tool built with AddressSanitizer reserves terabytes of address space for its shadow
// memory and cannot start under `ulimit -v`; the sanitizer's own limits hold it to 1 GiB
// instead. The tools under test are built with the flags of the tests.
#if defined(__SANITIZE_ADDRESS__)
static const char kMemoryLimit[] =
    "ASAN_OPTIONS=hard_rss_limit_mb=1024:max_allocation_size_mb=1024:allocator_may_return_null=1 ";
#else
static const char kMemoryLimit[] = "ulimit -v 1048576; ";
#endif

static const char kTimeLimit[] = "timeout 60 ";
static const char kPeakTag[] = "peak-kib ";

bool CanMeasurePeakMemory() { return std::filesystem::exists("/usr/bin/time"); }

TLimitedRun RunLimited(const std::string& command, const std::vector<std::string>& args,
                       const std::string& directory, const std::string& shellPrefix) {
  std::string prefix = shellPrefix + kMemoryLimit + kTimeLimit + "/usr/bin/time -f '" +
                       kPeakTag + "%M'";
  TRunResult run = RunTool(command, args, directory, prefix);
  TLimitedRun result;
  result.ExitStatus = run.ExitStatus;
  result.Lines = Lines(run.Output);
  // /usr/bin/time reports last, on standard error, which RunTool merges with the output.
  if (!result.Lines.empty() && result.Lines.back().rfind(kPeakTag, 0) == 0) {
    result.PeakKiB = std::stol(result.Lines.back().substr(sizeof kPeakTag - 1));
    result.Lines.pop_back();
  }
  return result;
}
