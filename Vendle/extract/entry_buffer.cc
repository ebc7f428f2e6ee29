#include "extract/entry_buffer.h"

#include <new>

bool AllocateBuffer(TBuffer& buffer, size_t size) {
  buffer.Size = 0;
  if (size > buffer.Capacity || !buffer.Data) {
    buffer.Data.reset();
    buffer.Capacity = 0;
    // new char[n] without () leaves the bytes uninitialised; one byte at least, so that an
    // empty buffer still has a valid address.
    size_t room = size > 0 ? size : 1;
    try {
      buffer.Data.reset(new char[room]);
    } catch (const std::bad_alloc&) {
      return false;
    }
    buffer.Capacity = room;
  }
  buffer.Size = size;
  return true;
}

void TrimBuffer(TBuffer& buffer, size_t keep) {
  if (buffer.Capacity <= keep) return;
  buffer.Data.reset();
  buffer.Size = 0;
  buffer.Capacity = 0;
}
