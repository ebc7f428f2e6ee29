// Inflating one compressed archive entry: a zlib stream that must give exactly the
// entry's Size bytes. inflate_libdeflate.cc implements it with libdeflate, inflate_zlib.cc
// with zlib; the build picks one, and both give zlib's outcome on every stream.
#pragma once

#include <cstdint>
#include <memory>

#include "extract/entry_buffer.h"

// Deflate codes at most 258 bytes with two bits, so a stream can expand by at most 1032:1;
// a larger Size is a damaged entry, and its room is never reserved.
bool CanInflateTo(uint64_t packedSize, uint64_t size);

// What one thread keeps from entry to entry: the decompressor of the implementation, made
// at its first use. Not to be shared between threads.
struct TInflater {
  struct TState;
  std::unique_ptr<TState> State;

  TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  ~TInflater();
};

enum TInflateResult {
  irInflated,
  irDamaged,   // the stream is not one of exactly `size` bytes
  irNoMemory,  // the room for the content or the inflater's state could not be had
};

// Inflates `stored` into `content`, which gets exactly `size` bytes. Fails on any error of
// the stream, and when it ends before or after `size` bytes; bytes after its end are
// ignored.
TInflateResult InflateEntry(TInflater& inflater, const TBuffer& stored, uint32_t size,
                            TBuffer& content);
