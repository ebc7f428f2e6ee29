#include "thread_count.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

unsigned ThreadCount(const char* value, unsigned cores) {
  if (value && *value >= '1' && *value <= '9') {
    unsigned long count = 0;
    const char* c = value;
    for (; *c >= '0' && *c <= '9' && count <= kMaxThreads; ++c) count = count * 10 + (*c - '0');
    if (*c == '\0' && count <= kMaxThreads) return static_cast<unsigned>(count);
  }
  return std::clamp(cores, 1u, kDefaultMaxThreads);
}

unsigned ThreadCountFromEnvironment(const char* variable) {
  // hardware_concurrency is 0 where the system does not tell: one core, to be safe.
  return ThreadCount(std::getenv(variable), std::thread::hardware_concurrency());
}
