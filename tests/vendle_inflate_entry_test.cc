// Inflating compressed entries: exactly Size bytes or failure, whichever implementation the
// build inflates with.
#include <gtest/gtest.h>

#include <cstring>

#include "extract/inflate_entry.h"
#include "pak_writer.h"

namespace {

TBuffer BufferOf(const std::string& bytes) {
  TBuffer buffer;
  EXPECT_TRUE(AllocateBuffer(buffer, bytes.size()));
  if (!bytes.empty()) memcpy(buffer.Data.get(), bytes.data(), bytes.size());
  return buffer;
}

bool Inflates(TInflater& inflater, const TBuffer& stored, uint32_t size, TBuffer& content) {
  return InflateEntry(inflater, stored, size, content) == irInflated;
}

std::string TextOf(const TBuffer& buffer) {
  return std::string(buffer.Data.get(), buffer.Size);
}

std::string SampleContent() {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "line " + std::to_string(i * 37 % 101) + "\n";
  return content;
}

}  // namespace

TEST(InflateEntry, GivesExactlySizeBytes) {
  TInflater inflater;
  std::string content = SampleContent();
  std::string stream = ZlibCompress(content);
  TBuffer inflated;
  ASSERT_TRUE(Inflates(inflater, BufferOf(stream), static_cast<uint32_t>(content.size()), inflated));
  EXPECT_EQ(TextOf(inflated), content);
  // Bytes after the end of the stream are ignored.
  ASSERT_TRUE(Inflates(inflater, BufferOf(stream + "trailing"), static_cast<uint32_t>(content.size()),
                           inflated));
  EXPECT_EQ(TextOf(inflated), content);
}

TEST(InflateEntry, InflatesAnEmptyStreamToSizeZero) {
  TInflater inflater;
  TBuffer inflated;
  ASSERT_TRUE(Inflates(inflater, BufferOf(ZlibCompress("")), 0, inflated));
  EXPECT_EQ(inflated.Size, 0u);
}

TEST(InflateEntry, FailsForWrongSizesAndDamagedStreams) {
  std::string content = SampleContent();
  uint32_t size = static_cast<uint32_t>(content.size());
  std::string stream = ZlibCompress(content);
  std::string damaged = stream;
  damaged[stream.size() / 2] ^= 0x55;
  std::string badCheck = stream;
  badCheck.back() ^= 1;
  // The same deflate data behind other headers: CMF 0x88 asks for a 64 KiB window, FLG
  // 0x20 for a preset dictionary, and 0x78 0x9D fails the multiple-of-31 check.
  std::string wideWindow = "\x88\x1C" + stream.substr(2);
  std::string dictionary = "\x78\x20" + stream.substr(2);
  std::string badHeaderCheck = "\x78\x9D" + stream.substr(2);
  const struct {
    const char* What;
    std::string Stored;
    uint32_t Size;
  } cases[] = {
      {"one byte short of the stream", stream, size + 1},
      {"one byte more than Size", stream, size - 1},
      {"Size 0 for a stream with content", stream, 0},
      {"damaged data", damaged, size},
      {"wrong Adler-32", badCheck, size},
      {"stream cut before its end", stream.substr(0, stream.size() - 5), size},
      {"check value missing", stream.substr(0, stream.size() - 4), size},
      {"check value cut short", stream.substr(0, stream.size() - 1), size},
      {"window beyond 32 KiB", wideWindow, size},
      {"preset dictionary", dictionary, size},
      {"header check", badHeaderCheck, size},
      {"header only", stream.substr(0, 2), size},
      {"no zlib header", content, size},
      {"nothing stored", "", size},
  };
  TInflater inflater;
  for (const auto& c : cases) {
    TBuffer inflated;
    EXPECT_FALSE(Inflates(inflater, BufferOf(c.Stored), c.Size, inflated)) << c.What;
  }
}

TEST(InflateEntry, AcceptsTheBestRealCompressionRatio) {
  // Zeros compress close to deflate's limit; the ratio check must still let them through.
  std::string zeros(16 << 20, '\0');
  std::string stream = ZlibCompress(zeros, 9);
  ASSERT_GT(zeros.size() / stream.size(), 1000u);
  TInflater inflater;
  TBuffer inflated;
  ASSERT_TRUE(Inflates(inflater, BufferOf(stream), static_cast<uint32_t>(zeros.size()), inflated));
  EXPECT_EQ(inflated.Size, zeros.size());
}

TEST(CanInflateTo, RefusesSizesBeyondDeflatesLimit) {
  const struct {
    uint64_t Packed, Size;
    bool Possible;
  } cases[] = {
      {0, 0, true},
      {0, 1, false},
      {1, 1032, true},
      {1, 1033, false},
      {10, 0xFFFFFFFF, false},
      {0xFFFFFFFF, 0xFFFFFFFF, true},
      {UINT64_MAX, UINT64_MAX, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanInflateTo(c.Packed, c.Size), c.Possible) << c.Packed << " -> " << c.Size;
}

TEST(InflateEntry, FailsForABombWithoutInflating) {
  TInflater inflater;
  TBuffer inflated;
  EXPECT_FALSE(Inflates(inflater, BufferOf(ZlibCompress("small")), 0xFFFFFFFF, inflated));
  EXPECT_EQ(inflated.Data, nullptr);  // no room was made for the claimed size
}

TEST(InflateEntry, OneInflaterServesEntryAfterEntry) {
  // A thread keeps its inflater for every entry: a failed stream leaves nothing behind
  // for the next one, and the content buffer is reused at every size.
  std::string content = SampleContent();
  std::string stream = ZlibCompress(content);
  std::string damaged = stream;
  damaged[stream.size() / 2] ^= 0x55;
  std::string other = ZlibCompress("other content");
  TInflater inflater;
  TBuffer inflated;
  uint32_t size = static_cast<uint32_t>(content.size());
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(Inflates(inflater, BufferOf(damaged), size, inflated));
    EXPECT_FALSE(Inflates(inflater, BufferOf(stream.substr(0, 40)), size, inflated));
    ASSERT_TRUE(Inflates(inflater, BufferOf(stream), size, inflated));
    EXPECT_EQ(TextOf(inflated), content);
    ASSERT_TRUE(Inflates(inflater, BufferOf(other), 13, inflated));
    EXPECT_EQ(TextOf(inflated), "other content");
  }
}
