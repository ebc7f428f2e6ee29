#include "buffer.h"

#include <new>

bool AllocateBuffer(TBuffer& buffer, size_t size) {
  buffer.Data.reset();
  buffer.Size = 0;
  // new char[n] without () leaves the bytes uninitialised; one byte at least, so that an
  // empty buffer still has a valid address.
  buffer.Data.reset(new (std::nothrow) char[size > 0 ? size : 1]);
  if (!buffer.Data) return false;
  buffer.Size = size;
  return true;
}
