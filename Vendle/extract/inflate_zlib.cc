// InflateEntry by zlib, for the build without libdeflate. A zlib stream is a 2-byte
// header, raw deflate data and the big-endian Adler-32 of the content. The header is
// checked here as zlib checks it, the deflate data inflated by zlib as raw deflate, and the
// check computed by our own faster Adler-32. The output goes straight into one buffer of
// Size bytes, in one call with Z_FINISH: zlib then needs no window of its own, and a stream
// that would produce more than Size bytes stops with Z_BUF_ERROR, so the buffer never
// grows. One inflater per thread, reset for each entry.
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <new>

#include "extract/adler32.h"
#include "extract/inflate_entry.h"

struct TInflater::TState {
  z_stream Stream{};
  bool Ready = false;  // inflateInit2 succeeded; inflateEnd is owed
};

TInflater::TInflater() = default;

TInflater::~TInflater() {
  if (State && State->Ready) inflateEnd(&State->Stream);
}

namespace {

// CMF: method 8 (deflate) in the low nibble, window 2^(8 + info) with info at most 7;
// FLG: makes CMF * 256 + FLG a multiple of 31, and bit 5 asks for a preset dictionary,
// which an archive entry cannot supply.
bool IsZlibHeader(const unsigned char* header) {
  unsigned cmf = header[0], flg = header[1];
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 &&
         (flg & 0x20) == 0;
}

uint32_t LoadBigEndianU32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

// The thread's raw inflater, ready for a new stream; null when memory cannot hold it.
z_stream* FreshStream(TInflater& inflater) {
  if (!inflater.State) inflater.State.reset(new (std::nothrow) TInflater::TState);
  if (!inflater.State) return nullptr;
  TInflater::TState& state = *inflater.State;
  if (state.Ready) return inflateReset(&state.Stream) == Z_OK ? &state.Stream : nullptr;
  if (inflateInit2(&state.Stream, -15) != Z_OK) return nullptr;  // raw deflate, 32 KiB
  state.Ready = true;
  return &state.Stream;
}

}  // namespace

TInflateResult InflateEntry(TInflater& inflater, const TBuffer& stored, uint32_t size,
                            TBuffer& content) {
  if (stored.Size > UINT_MAX || !CanInflateTo(stored.Size, size)) return irDamaged;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(stored.Data.get());
  if (stored.Size < 2 || !IsZlibHeader(bytes)) return irDamaged;
  if (!AllocateBuffer(content, size)) return irNoMemory;
  z_stream* stream = FreshStream(inflater);
  if (!stream) return irNoMemory;
  stream->next_in = const_cast<Bytef*>(bytes + 2);
  stream->avail_in = static_cast<uInt>(stored.Size - 2);
  stream->next_out = reinterpret_cast<Bytef*>(content.Data.get());
  stream->avail_out = size;

  int status = inflate(stream, Z_FINISH);
  if (status == Z_MEM_ERROR) return irNoMemory;
  // The end of the stream, reached exactly when the buffer is full: not one byte short.
  bool exact = status == Z_STREAM_END && stream->avail_out == 0;
  // The check value follows the deflate data; bytes after it are ignored.
  bool checked = exact && stream->avail_in >= 4 &&
                 LoadBigEndianU32(stream->next_in) ==
                     Adler32(1, reinterpret_cast<const unsigned char*>(content.Data.get()), size);
  return checked ? irInflated : irDamaged;
}
