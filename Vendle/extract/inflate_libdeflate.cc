// InflateEntry by libdeflate's zlib decompressor, which works on whole buffers of known
// size, as every entry is. Asked for exactly Size bytes it fails when the stream gives
// fewer (LIBDEFLATE_SHORT_OUTPUT) or would give more (LIBDEFLATE_INSUFFICIENT_SPACE), and
// it checks the header (method, window, preset-dictionary flag, check bits) and the
// Adler-32 trailer as zlib does, ignoring bytes after the trailer. One decompressor per
// thread, made at its first use.
#include <libdeflate.h>

#include <new>

#include "extract/inflate_entry.h"

struct TInflater::TState {
  libdeflate_decompressor* Decompressor = nullptr;
};

TInflater::TInflater() = default;

TInflater::~TInflater() {
  if (State) libdeflate_free_decompressor(State->Decompressor);
}

TInflateResult InflateEntry(TInflater& inflater, const TBuffer& stored, uint32_t size,
                            TBuffer& content) {
  if (!CanInflateTo(stored.Size, size)) return irDamaged;
  if (!inflater.State) inflater.State.reset(new (std::nothrow) TInflater::TState);
  if (!inflater.State) return irNoMemory;
  libdeflate_decompressor*& decompressor = inflater.State->Decompressor;
  if (!decompressor) decompressor = libdeflate_alloc_decompressor();
  if (!decompressor || !AllocateBuffer(content, size)) return irNoMemory;
  return libdeflate_zlib_decompress(decompressor, stored.Data.get(), stored.Size,
                                    content.Data.get(), size, nullptr) == LIBDEFLATE_SUCCESS
             ? irInflated
             : irDamaged;
}
