// TBuffer: the bytes of one entry, in room that is kept from entry to entry and only ever
// grows, so that a thread handling thousands of small entries allocates almost never. The
// room is not zero-filled, since every byte of it is overwritten by a read or by the
// inflater before it is used.
#pragma once

#include <cstddef>
#include <memory>

struct TBuffer {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;      // bytes in use
  size_t Capacity = 0;  // bytes of room behind Data
};

// Makes `buffer` hold `size` bytes, in the room it has when that is enough; false when
// memory cannot hold them.
bool AllocateBuffer(TBuffer& buffer, size_t size);

// Gives the room of `buffer` back when it is larger than `keep` bytes, so that one large
// entry does not stay in memory after it.
void TrimBuffer(TBuffer& buffer, size_t keep);
