// The expansion limit of deflate, shared by both inflate implementations.
#include <cstdint>

#include "extract/inflate_entry.h"

namespace {

const uint64_t kMaxDeflateRatio = 1032;

}  // namespace

bool CanInflateTo(uint64_t packedSize, uint64_t size) {
  return packedSize >= UINT64_MAX / kMaxDeflateRatio || size <= packedSize * kMaxDeflateRatio;
}
