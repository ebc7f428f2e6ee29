// TBuffer: the bytes of one entry. Its room is not zero-filled, since every byte of it is
// overwritten by a read or by the inflater before it is used.
#pragma once

#include <cstddef>
#include <memory>

struct TBuffer {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;
};

// Gives `buffer` room for exactly `size` bytes; false when memory cannot hold them.
bool AllocateBuffer(TBuffer& buffer, size_t size);
