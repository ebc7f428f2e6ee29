// The output goes straight into one buffer of Size bytes. Once that is full the stream
// may still end without producing more; anything it does produce beyond that goes to a
// small spare buffer and only proves the stream too long, so the buffer never grows.
#include "inflate_entry.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

static const uint64_t kMaxDeflateRatio = 1032;

bool CanInflateTo(uint64_t packedSize, uint64_t size) {
  return packedSize >= UINT64_MAX / kMaxDeflateRatio || size <= packedSize * kMaxDeflateRatio;
}

bool InflateEntry(const TBuffer& stored, uint32_t size, TBuffer& content) {
  if (stored.Size > UINT_MAX || !CanInflateTo(stored.Size, size)) return false;
  if (!AllocateBuffer(content, size)) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(stored.Data.get());
  stream.avail_in = static_cast<uInt>(stored.Size);
  stream.next_out = reinterpret_cast<Bytef*>(content.Data.get());
  stream.avail_out = size;

  unsigned char spare[64];
  bool full = false;
  bool ended = false;
  for (;;) {
    if (!full && stream.avail_out == 0) {
      full = true;
      stream.next_out = spare;
      stream.avail_out = sizeof spare;
    }
    int status = inflate(&stream, Z_NO_FLUSH);
    if (full && stream.avail_out != sizeof spare) break;  // more than `size` bytes
    if (status == Z_STREAM_END) ended = true;
    if (status != Z_OK) break;
  }
  bool filled = full || stream.avail_out == 0;
  inflateEnd(&stream);
  return ended && filled;
}
