// The header payload parser: padded names, every field of every track, and payloads cut
// or claiming more than they hold.
#include <gtest/gtest.h>

#include "audio_header.h"
#include "rws_writer.h"

namespace {

// With its closing 0 byte this name fills one 16-byte field exactly. One character more, as in
// k16, pushes the 0 byte into a second field, 32 bytes in all, so the two names sit on either side
// of that step.
const std::string k15 = "fifteen_chars_x";
const std::string k16 = "sixteen_chars_xx";

// The numeric values differ from field to field and from track to track, so a value read from the
// wrong place shows as a mismatch: track 1 has rate 22050, 2 channels, sizes 1001, 901 and 5001,
// and offset 71. The names take 16, 32 and 16 bytes, and the cuts in the payload table rely on
// these widths.
TRwsStream ThreeTracks() {
  TRwsStream stream;
  stream.StreamName = "Stream";
  stream.SecondName = "Second";
  for (uint32_t t = 0; t < 3; ++t) {
    TRwsTrack track;
    track.Name = t == 0 ? k15 : t == 1 ? k16 : "Last";
    track.SampleRate = 11025 * (t + 1);
    track.Channels = static_cast<uint8_t>(t + 1);
    track.ClusterSize = 1000 + t;
    track.ClusterDataSize = 900 + t;
    track.DataSize = 5000 + t;
    track.FirstClusterOffset = 70 + t;
    stream.Tracks.push_back(track);
  }
  return stream;
}

bool Parse(const std::string& payload, TDravelAudioHeader& header) {
  return ParseAudioHeader(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                          header);
}

TEST(AudioHeader, ReadsEveryFieldOfEveryTrack) {
  TDravelAudioHeader header;
  ASSERT_TRUE(Parse(AudioHeaderPayload(ThreeTracks()), header));
  EXPECT_EQ(header.TrackCount, 3u);
  EXPECT_EQ(header.StreamName, "Stream");
  EXPECT_EQ(header.SecondName, "Second");
  EXPECT_EQ(header.TrackNames, (std::vector<std::string>{k15, k16, "Last"}));
  // The loop below indexes both vectors, so a wrong size has to end the test here.
  ASSERT_EQ(header.TrackLayouts.size(), 3u);
  ASSERT_EQ(header.TrackFormats.size(), 3u);
  for (uint32_t t = 0; t < 3; ++t) {
    const TTrackLayout& layout = header.TrackLayouts[t];
    EXPECT_EQ(layout.ClusterSize, 1000 + t);
    EXPECT_EQ(layout.ClusterDataSize, 900 + t);
    EXPECT_EQ(layout.FirstClusterOffset, 70 + t);
    const TTrackFormat& format = header.TrackFormats[t];
    EXPECT_EQ(format.SampleRate, 11025 * (t + 1));
    EXPECT_EQ(format.DataSize, 5000 + t);
    EXPECT_EQ(format.Channels, t + 1);
  }
  // The fields read past are kept, per track where they are per track.
  EXPECT_EQ(header.Unknown4[0], 0xEE);
  EXPECT_EQ(header.UnknownPerTrack, (std::vector<uint32_t>(3, 0xEEEEEEEE)));
  EXPECT_EQ(header.UnknownTrackValues.size(), 3u);
}

// Names counts only where Parses is true; after a rejected payload the header's contents are not
// checked.
struct TPayloadRow {
  const char* Case;
  std::string Payload;
  bool Parses;
  std::vector<std::string> Names;
};

// Stores the count lowest byte first in bytes 40 to 43, so the payload must hold at least 44
// bytes. It changes its own copy, which leaves the caller's payload whole for the other rows.
std::string WithTrackCount(std::string payload, uint32_t count) {
  payload[40] = static_cast<char>(count);
  payload[41] = static_cast<char>(count >> 8);
  payload[42] = static_cast<char>(count >> 16);
  payload[43] = static_cast<char>(count >> 24);
  return payload;
}

TEST(AudioHeader, ParsesOrRejectsTableOfPayloads) {
  const std::string full = AudioHeaderPayload(ThreeTracks());
  const size_t lastName = full.size() - 16;  // "Last" takes one 16-byte field
  const size_t middleName = lastName - 32;   // 16 characters take 32 bytes
  const TRwsOffsets at = RwsOffsets(ThreeTracks());
  // RwsOffsets counts from the start of the stream file, while the cuts count from the start of
  // the payload.
  const size_t formats = at.TrackFormats - at.HeaderPayload;
  TRwsStream none;
  const std::string empty = AudioHeaderPayload(none);
  const size_t secondName = empty.size() - 16;
  // A name may start exactly at the end of the payload, but not past it. Cut at lastName, the last
  // name reads as empty; cut one byte earlier, the middle name's 32 bytes already reach past the
  // end and the payload is rejected. With no tracks nothing follows the second name, so a cut
  // inside it does no harm.
  const TPayloadRow rows[] = {
      {"whole", full, true, {k15, k16, "Last"}},
      {"no tracks", empty, true, {}},
      {"no tracks, cut inside the second name", empty.substr(0, secondName + 3), true, {}},
      {"last name without 0 byte", full.substr(0, lastName + 4), true, {k15, k16, "Last"}},
      {"cut inside the last name", full.substr(0, lastName + 2), true, {k15, k16, "La"}},
      {"cut in the padding of the last name", full.substr(0, lastName + 10), true,
       {k15, k16, "Last"}},
      {"cut at the start of the last name", full.substr(0, lastName), true, {k15, k16, ""}},
      {"cut one byte before the last name", full.substr(0, lastName - 1), false, {}},
      {"cut at the start of the middle name", full.substr(0, middleName), false, {}},
      {"cut inside the formats", full.substr(0, formats + 48 + 20), false, {}},
      {"cut inside the stream name", full.substr(0, 83), false, {}},
      {"cut inside TrackCount", full.substr(0, 42), false, {}},
      {"empty", "", false, {}},
      {"TrackCount one more than the tracks", WithTrackCount(full, 4), false, {}},
      {"TrackCount 0xFFFFFFFF", WithTrackCount(full, 0xFFFFFFFF), false, {}},
  };
  for (const TPayloadRow& row : rows) {
    // A new header for each row keeps names of an earlier row out of the comparison.
    TDravelAudioHeader header;
    ASSERT_EQ(Parse(row.Payload, header), row.Parses) << row.Case;
    if (row.Parses) {
      EXPECT_EQ(header.TrackNames, row.Names) << row.Case;
    }
  }
}

// After is Cursor plus the whole padded field, counted from where the name starts: 3 + 16 = 19 for
// "AB", with no rounding to a multiple of 16 in the payload.
struct TNameRow {
  std::string Bytes;
  uint64_t Cursor;
  std::string Name;
  uint64_t After;
};

TEST(AudioHeader, ReadsPaddedNames) {
  const TNameRow rows[] = {
      {std::string(16, '\0'), 0, "", 16},
      {PaddedName(k15), 0, k15, 16},
      {PaddedName(k16), 0, k16, 32},
      {"xyz" + PaddedName("AB"), 3, "AB", 19},
      {"ABCDE", 0, "ABCDE", 16},  // no 0 byte: up to the end, the field reaching past it
      {k16, 0, k16, 32},
      {"ABC", 3, "", 19},  // at the very end
  };
  for (const TNameRow& row : rows) {
    // ReadPaddedName moves the cursor it is given, so it gets a copy and the row stays as written.
    uint64_t cursor = row.Cursor;
    EXPECT_EQ(ReadPaddedName(reinterpret_cast<const uint8_t*>(row.Bytes.data()),
                             row.Bytes.size(), cursor),
              row.Name)
        << row.Name;
    EXPECT_EQ(cursor, row.After) << row.Name;
  }
}

}  // namespace
