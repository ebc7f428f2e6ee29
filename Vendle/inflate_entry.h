// Inflating one compressed archive entry: a zlib stream that must give exactly the
// entry's Size bytes.
#pragma once

#include <cstdint>

#include "buffer.h"

// Deflate codes at most 258 bytes with two bits, so a stream can expand by at most 1032:1;
// a larger Size is a damaged entry, and its room is never reserved.
bool CanInflateTo(uint64_t packedSize, uint64_t size);

// Inflates `stored` into `content`, which gets exactly `size` bytes. Fails on any error of
// the stream, and when it ends before or after `size` bytes; bytes after its end are
// ignored.
bool InflateEntry(const TBuffer& stored, uint32_t size, TBuffer& content);
