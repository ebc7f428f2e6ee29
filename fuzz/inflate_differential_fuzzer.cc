// InflateEntry, as the build inflates, against zlib's own inflate on the same bytes: both
// must succeed or fail together, and on success give the same content. One difference is
// the library's and is let through: libdeflate decodes some deflate data that zlib's raw
// inflate rejects (a code-length repeat past the last length, more than 286 literal/length
// or 30 distance codes, the unused symbols 286-287 and 30-31, a distance from an empty or
// one-codeword distance code). Such a stream fails in zlib before the check value is
// reached, so it needs a check value made to fit; everything InflateEntry adds to the
// deflate data (header, check value, Size, trailing bytes) must match zlib exactly.
//
// Input: a little-endian uint32 whose low 18 bits are Size, then the stored stream. Three
// streams are tried per input: the stored stream with that Size; and, so that mutations of
// the deflate data are not all lost to a wrong check value, the deflate data behind a valid
// header with the Adler-32 and the length of what zlib's raw inflate and what libdeflate's
// raw decompressor (where the build has it) make of that data.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "extract/inflate_entry.h"
#include "little_endian.h"

#ifdef HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

constexpr uint32_t kMaxSize = (1 << 18) - 1;

// zlib's outcome by the rule entries follow: a zlib stream (header and Adler-32, window up
// to 32 KiB) inflated to its end, and the length it made equal to Size.
bool ZlibReference(const std::string& stored, uint32_t size, std::string& content) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) abort();
  content.assign(size_t{size} + 1, '\0');  // one byte more: a longer stream shows itself
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
  stream.avail_in = static_cast<uInt>(stored.size());
  stream.next_out = reinterpret_cast<Bytef*>(content.data());
  stream.avail_out = static_cast<uInt>(content.size());
  int status = inflate(&stream, Z_FINISH);
  bool ok = status == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  content.resize(ok ? size : 0);
  return ok;
}

bool ZlibRaw(const std::string& deflate, std::string& content, size_t& used);

// True when zlib's raw inflate rejects the deflate data after the 2-byte header.
bool ZlibRejectsDeflateData(const std::string& stored) {
  std::string content;
  size_t used;
  return stored.size() >= 2 && !ZlibRaw(stored.substr(2), content, used) &&
         content.size() < kMaxSize;
}

void Compare(TInflater& inflater, const std::string& stored, uint32_t size) {
  std::string expected;
  bool expectedOk = ZlibReference(stored, size, expected);
  TBuffer buffer, inflated;
  if (!AllocateBuffer(buffer, stored.size())) abort();
  if (!stored.empty()) memcpy(buffer.Data.get(), stored.data(), stored.size());
  bool ok = InflateEntry(inflater, buffer, size, inflated) == irInflated;
  if (ok && !expectedOk && ZlibRejectsDeflateData(stored)) return;  // the library's own
  if (ok != expectedOk) {
    fprintf(stderr, "InflateEntry %s where zlib %s (Size %u, %zu stored bytes)\n",
            ok ? "succeeds" : "fails", expectedOk ? "succeeds" : "fails", size, stored.size());
    abort();
  }
  if (ok && std::string(inflated.Data.get(), inflated.Size) != expected) {
    fprintf(stderr, "InflateEntry gives other bytes than zlib (Size %u)\n", size);
    abort();
  }
}

// The deflate data of `deflate` behind a valid header, followed by the Adler-32 of
// `content` and whatever followed the data's end.
std::string Rewrapped(const std::string& deflate, size_t deflateLength,
                      const std::string& content) {
  uLong check = adler32(1, reinterpret_cast<const Bytef*>(content.data()),
                        static_cast<uInt>(content.size()));
  std::string stream = "\x78\x9C" + deflate.substr(0, deflateLength);
  for (int shift = 24; shift >= 0; shift -= 8)
    stream += static_cast<char>(check >> shift & 0xFF);
  return stream + deflate.substr(deflateLength);
}

// What zlib's raw inflate makes of `deflate`, up to kMaxSize bytes: false when the data
// does not end as a deflate stream within them.
bool ZlibRaw(const std::string& deflate, std::string& content, size_t& used) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) abort();
  content.assign(kMaxSize, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflate.data()));
  stream.avail_in = static_cast<uInt>(deflate.size());
  stream.next_out = reinterpret_cast<Bytef*>(content.data());
  stream.avail_out = static_cast<uInt>(content.size());
  bool ended = inflate(&stream, Z_FINISH) == Z_STREAM_END;
  content.resize(stream.total_out);
  used = deflate.size() - stream.avail_in;
  inflateEnd(&stream);
  return ended;
}

#ifdef HAVE_LIBDEFLATE
bool LibdeflateRaw(const std::string& deflate, std::string& content, size_t& used) {
  static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) abort();
  content.assign(kMaxSize, '\0');
  size_t made = 0;
  bool ended = libdeflate_deflate_decompress_ex(decompressor, deflate.data(), deflate.size(),
                                                content.data(), content.size(), &used,
                                                &made) == LIBDEFLATE_SUCCESS;
  content.resize(ended ? made : 0);
  return ended;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static TInflater inflater;
  uint32_t claimed = LoadU32(data) & kMaxSize;
  std::string stored(reinterpret_cast<const char*>(data) + 4, size - 4);
  Compare(inflater, stored, claimed);
  if (stored.size() < 2) return 0;

  std::string deflate = stored.substr(2), content;
  size_t used = 0;
  if (ZlibRaw(deflate, content, used))
    Compare(inflater, Rewrapped(deflate, used, content), static_cast<uint32_t>(content.size()));
#ifdef HAVE_LIBDEFLATE
  if (LibdeflateRaw(deflate, content, used))
    Compare(inflater, Rewrapped(deflate, used, content), static_cast<uint32_t>(content.size()));
#endif
  return 0;
}
