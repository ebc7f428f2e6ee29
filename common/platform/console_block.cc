// The block is a fixed array, so that the interrupt handler, which may not allocate or
// lock, can read it: the printing thread copies a line in beyond `Filled` and then publishes
// the new length, so the handler sees whole lines only (but for the pieces of a line
// longer than the block). Who writes the block is decided by
// one atomic owner: the printing thread while it writes, or the handler for good.
#include "platform/console_block.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/platform.h"

namespace {

enum TOwner { owNone, owPrinting, owInterrupt };

const size_t kBlockBytes = 32768;

char block[kBlockBytes];
std::atomic<size_t> filled{0};
std::atomic<int> owner{owNone};

// Bytes of `bytes` that fit into `room` without cutting a UTF-8 character, unless one
// character is all there is.
size_t WholeCharacters(const char* bytes, size_t count, size_t room) {
  if (count <= room) return count;
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return end > 0 ? end : room;
}

void Add(const char* bytes, size_t count, TConsoleFlush flush) {
  while (count > 0) {
    size_t used = filled.load(std::memory_order_relaxed);
    if (used == kBlockBytes) {
      flush();
      continue;
    }
    size_t take = WholeCharacters(bytes, count, kBlockBytes - used);
    if (take < count && used > 0) {
      flush();  // the line starts in a block of its own
      continue;
    }
    memcpy(block + used, bytes, take);
    filled.store(used + take, std::memory_order_release);
    bytes += take;
    count -= take;
  }
}

}  // namespace

void AddConsoleLine(const char* bytes, size_t count, TConsoleFlush flush) {
  if (count + 1 > kBlockBytes - filled.load(std::memory_order_relaxed)) flush();
  size_t used = filled.load(std::memory_order_relaxed);
  if (count + 1 > kBlockBytes - used) {  // longer than a block
    Add(bytes, count, flush);
    Add("\n", 1, flush);
    return;
  }
  memcpy(block + used, bytes, count);
  block[used + count] = '\n';
  filled.store(used + count + 1, std::memory_order_release);
}

bool ConsoleBlockEmpty() { return filled.load(std::memory_order_relaxed) == 0; }

void WriteConsoleBlock(TConsoleWrite write) {
  if (filled.load(std::memory_order_relaxed) == 0) return;
  int none = owNone;
  if (!owner.compare_exchange_strong(none, owPrinting)) {
    // An interrupt has the block and is ending the process.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  write(block, filled.load(std::memory_order_relaxed));
  filled.store(0, std::memory_order_relaxed);
  owner.store(owNone);
}

void WriteConsoleBlockOnInterrupt(TConsoleWrite write) {
  for (int wait = 0;; ++wait) {
    int none = owNone;
    if (owner.compare_exchange_strong(none, owInterrupt)) break;
    if (none == owInterrupt || wait == 10000) return;  // another handler, or a stuck write
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  size_t count = filled.load(std::memory_order_acquire);
  if (count > 0) write(block, count);
}

namespace {

std::terminate_handler defaultTerminate = nullptr;

void FlushConsoleAndTerminate() {
  FlushConsole();
  if (defaultTerminate) defaultTerminate();
  std::abort();
}

}  // namespace

void FlushConsoleWhenTheProcessEnds() {
  (void)atexit(FlushConsole);
  defaultTerminate = std::set_terminate(FlushConsoleAndTerminate);
}
