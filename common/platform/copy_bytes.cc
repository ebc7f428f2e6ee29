// Copying bytes between files through a buffer, the same on every system: what a system
// without an in-kernel copy does, and what the in-kernel copy falls back to.
#include <algorithm>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace {

// Big enough that the calls cost little beside the bytes, small enough for every worker.
const uint64_t kCopyBufferBytes = uint64_t{1} << 20;

}  // namespace

TCopyResult CopyBytesThroughBuffer(const TFile& from, uint64_t offset, uint64_t count,
                                   TFile& to) {
  size_t room = static_cast<size_t>(std::min(count, kCopyBufferBytes));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[room > 0 ? room : 1]);
  if (!buffer) return crReadFailed;
  for (uint64_t done = 0; done < count;) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(count - done, room));
    if (!ReadBytesAt(from, offset + done, buffer.get(), piece)) return crReadFailed;
    if (!WriteBytes(to, buffer.get(), piece)) return crWriteFailed;
    done += piece;
  }
  return crCopied;
}
