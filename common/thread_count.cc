#include "thread_count.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"

unsigned ThreadCount(const char* value, unsigned cores) {
  if (value && *value >= '1' && *value <= '9') {
    unsigned long count = 0;
    const char* c = value;
    for (; *c >= '0' && *c <= '9' && count <= kMaxThreads; ++c) count = count * 10 + (*c - '0');
    if (*c == '\0' && count <= kMaxThreads) return static_cast<unsigned>(count);
  }
  return std::clamp(cores, 1u, kDefaultMaxThreads);
}

unsigned ThreadCountFromEnvironment(const char* variable, uint64_t usefulWorkers) {
  // The processors the process may use, so that a run pinned to one core is sequential;
  // where the system does not tell, all of them, and none known counts as one.
  unsigned cores = UsableProcessorCount();
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return ThreadCount(std::getenv(variable),
                     static_cast<unsigned>(std::min<uint64_t>(cores, usefulWorkers)));
}

unsigned ThreadsWithinLimits(unsigned threads, uint64_t mainFiles, uint64_t workerFiles) {
  uint64_t fit = threads;
  uint64_t room = OpenFileRoom();
  if (workerFiles > 0 && room != UINT64_MAX)
    fit = std::min(fit, room > mainFiles ? (room - mainFiles) / workerFiles : 0);
  uint64_t space = AddressSpaceLimit();
  if (space != UINT64_MAX) fit = std::min(fit, space / 2 / kWorkerAddressSpace);
  return static_cast<unsigned>(std::clamp<uint64_t>(fit, 1, threads));
}
