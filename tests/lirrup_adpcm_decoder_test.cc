// The ADPCM block decoder: single codes, the place of every code in a block, channel
// interleaving, blocks that share nothing, agreement with the plain reference decoder of
// the fixtures, and a round trip through our own encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "adpcm_decoder.h"
#include "adpcm_encoder.h"
#include "adpcm_reference.h"
#include "test_signal.h"

namespace {

const int16_t kUnwritten = 12345;

// Decodes every whole block of `blocks` after `position`; slots the decoder does not
// write keep kUnwritten.
std::vector<int16_t> Decode(const std::string& blocks, unsigned channels,
                            size_t position = 0) {
  size_t count = (blocks.size() - position) / (36 * channels);
  std::vector<int16_t> out(count * 64 * channels, kUnwritten);
  DecodeBlocks(reinterpret_cast<const uint8_t*>(blocks.data()), position, count, channels,
               out.data());
  return out;
}

std::string MonoBlock(int16_t first, uint8_t stepIndex, std::vector<uint32_t> words) {
  TRawChannelBlock channel;
  channel.First = first;
  channel.StepIndex = stepIndex;
  for (size_t w = 0; w < words.size(); ++w) channel.Words[w] = words[w];
  std::string out;
  PutRawAdpcmBlock(out, {channel});
  return out;
}

const uint32_t kAll7 = 0x77777777;
const uint32_t kAllF = 0xFFFFFFFF;

struct TNibbleRow {
  int16_t Predictor;
  int StepIndex;
  unsigned Code;
  int16_t NewPredictor;
  int NewStepIndex;
};

// Worked by hand from the step table. Code 7 at step 7 gives 0 + 7 + 3 + 1 = 11, where
// a multiplying decoder, ((2 * 7 + 1) * 7) >> 3, would give 13. The decoder shows the new
// predictor as the sample after the header's; the reference shows its state whole.
const TNibbleRow kNibbleRows[] = {
    {0, 0, 0, 0, 0},                 // 7 >> 3 adds nothing; the index stays at 0
    {0, 0, 4, 7, 2},
    {0, 0, 7, 11, 8},
    {0, 0, 15, -11, 8},
    {-32768, 0, 3, -32764, 0},       // 3 + 1
    {0, 3, 12, -11, 5},              // step 10: 1 + 10, negated
    {100, 10, 1, 106, 9},            // step 19: 2 + 4
    {100, 10, 2, 111, 9},            // 2 + 9
    {100, 10, 9, 94, 9},
    {500, 60, 6, 4192, 66},          // step 2272: 284 + 2272 + 1136
    {0, 88, 8, -4095, 87},           // step 32767: 4095
    {32000, 88, 4, 32767, 88},       // clamped above, the index too
    {0, 88, 15, -32768, 88},         // -(4095 + 32767 + 16383 + 8191), clamped below
};

TEST(AdpcmDecoder, DecodesSingleCodesWithShiftAndAdd) {
  for (const TNibbleRow& row : kNibbleRows) {
    std::vector<int16_t> out =
        Decode(MonoBlock(row.Predictor, static_cast<uint8_t>(row.StepIndex), {row.Code}), 1);
    EXPECT_EQ(out[1], row.NewPredictor) << row.Predictor << " " << row.StepIndex << " "
                                        << row.Code;
    int16_t predictor = row.Predictor;
    int stepIndex = row.StepIndex;
    DecodeNibble(predictor, stepIndex, row.Code);
    EXPECT_EQ(predictor, row.NewPredictor) << row.Predictor << " " << row.StepIndex << " "
                                           << row.Code;
    EXPECT_EQ(stepIndex, row.NewStepIndex) << row.Predictor << " " << row.StepIndex << " "
                                           << row.Code;
  }
}

TEST(AdpcmReference, CodeSevenAtTheTopKeepsTheSampleAndClimbsToIndex88) {
  int16_t predictor = 32767;
  int stepIndex = 0;
  for (int i = 1; i <= 12; ++i) {
    DecodeNibble(predictor, stepIndex, 7);
    EXPECT_EQ(predictor, 32767);
    EXPECT_EQ(stepIndex, std::min(8 * i, 88));
  }
}

struct TBlockRow {
  const char* Case;
  std::string Block;
  std::vector<int16_t> Expected;  // the first samples, or all 64 when 64 are given
};

TEST(AdpcmDecoder, DecodesTableOfMonoBlocks) {
  const TBlockRow rows[] = {
      {"all zero", MonoBlock(0, 0, {}), std::vector<int16_t>(64, 0)},
      {"top with codes 7", MonoBlock(32767, 0, std::vector<uint32_t>(8, kAll7)),
       std::vector<int16_t>(64, 32767)},
      {"bottom with codes 15", MonoBlock(-32768, 0, std::vector<uint32_t>(8, kAllF)),
       std::vector<int16_t>(64, -32768)},
      // Codes 4, 4, 12, 7, lowest bits first: 0 +7 -> 7 (index 2), +10 -> 17 (index 4),
      // -12 -> 5 (index 6), +23 -> 28.
      {"worked by hand", MonoBlock(0, 0, {0x7C44}), {0, 7, 17, 5, 28}},
  };
  for (const TBlockRow& row : rows) {
    std::vector<int16_t> out = Decode(row.Block, 1);
    ASSERT_EQ(out.size(), 64u) << row.Case;
    std::vector<int16_t> head(out.begin(), out.begin() + row.Expected.size());
    EXPECT_EQ(head, row.Expected) << row.Case;
  }
}

TEST(AdpcmDecoder, EveryCodeButTheLastOneDrivesTheNextSample) {
  // One code 4 (+7 at index 0) among codes 0, which add nothing at index 0: the samples up
  // to its slot stay 0 and the one right after it is 7. Slot 63, the eighth code of the
  // last word, is never decoded.
  for (unsigned slot = 0; slot < 64; ++slot) {
    std::vector<uint32_t> words(8, 0);
    words[slot / 8] = 4u << (4 * (slot % 8));
    std::vector<int16_t> out = Decode(MonoBlock(0, 0, words), 1);
    unsigned zeros = slot < 63 ? slot + 1 : 64;
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + zeros),
              std::vector<int16_t>(zeros, 0))
        << "slot " << slot;
    if (slot < 63) {
      EXPECT_EQ(out[slot + 1], 7) << "slot " << slot;
    }
  }
}

TEST(AdpcmDecoder, TakesStartIndexAbove88As88) {
  std::vector<uint32_t> words = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978,
                                 0x87654321, 0x0FEDCBA9, 0x13579BDF, 0x02468ACE};
  std::vector<int16_t> at88 = Decode(MonoBlock(-200, 88, words), 1);
  for (uint8_t index : {89, 120, 255})
    EXPECT_EQ(Decode(MonoBlock(-200, index, words), 1), at88) << int{index};
}

TEST(AdpcmDecoder, IgnoresTheHighCodeOfTheLastWord) {
  std::vector<uint32_t> words = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                                 0x55555555, 0x66666666, 0x77777777, 0x0CCCCCCC};
  std::vector<int16_t> out = Decode(MonoBlock(0, 20, words), 1);
  words[7] |= 0xF0000000;
  EXPECT_EQ(Decode(MonoBlock(0, 20, words), 1), out);
}

TEST(AdpcmDecoder, InterleavesChannelsFromTheFirstSampleOn) {
  std::mt19937 random(7);
  for (unsigned channels : {2u, 3u, 6u}) {
    std::vector<TRawChannelBlock> block = RandomAdpcmChannels(random, channels);
    std::string bytes;
    PutRawAdpcmBlock(bytes, block);
    std::vector<int16_t> out = Decode(bytes, channels);
    ASSERT_EQ(out.size(), 64u * channels);
    // Each channel decodes as it would alone, in every channels-th place.
    for (unsigned c = 0; c < channels; ++c) {
      EXPECT_EQ(out[c], block[c].First) << channels << " channels, channel " << c;
      std::string alone;
      PutRawAdpcmBlock(alone, {block[c]});
      std::vector<int16_t> mono = Decode(alone, 1);
      for (unsigned s = 0; s < 64; ++s)
        ASSERT_EQ(out[s * channels + c], mono[s]) << channels << " channels, channel " << c
                                                  << ", sample " << s;
    }
  }
}

TEST(AdpcmDecoder, DecodesEachBlockAfreshFromPosition) {
  std::mt19937 random(11);
  const unsigned channels = 2;
  std::string bytes = "xyz";  // the run starts at byte 3
  std::vector<int16_t> expected;
  for (int b = 0; b < 4; ++b) {
    std::string block;
    PutRawAdpcmBlock(block, RandomAdpcmChannels(random, channels));
    bytes += block;
    std::vector<int16_t> alone = Decode(block, channels);
    expected.insert(expected.end(), alone.begin(), alone.end());
  }
  EXPECT_EQ(Decode(bytes, channels, 3), expected);
}

double SignalToNoiseDb(const std::vector<int16_t>& signal,
                       const std::vector<int16_t>& decoded) {
  double power = 0, noise = 0;
  for (size_t i = 0; i < signal.size(); ++i) {
    double x = signal[i];
    double error = x - decoded[i];
    power += x * x;
    noise += error * error;
  }
  return 10 * std::log10(power / noise);
}

TEST(AdpcmDecoder, RoundTripOfSineSweepStaysCloseToTheInput) {
  // A 4-bit adaptive coder loses about 6 dB per octave as a sine rises: this sweep from
  // 50 Hz to 4 kHz at half scale comes back 29 dB above its noise with our encoder. The
  // 26 dB bound leaves room for encoder choices, while a wrong shift, sign, code order or
  // channel order drops the figure below 10 dB. Rounding and single table entries cost
  // less than that; the worked codes above and the comparison with sox pin them exactly.
  for (unsigned channels : {1u, 2u}) {
    std::vector<int16_t> signal = SineSweep(22050, 2.0, 50, 4000, 0.5, channels);
    std::string blocks = EncodeAdpcmBlocks(signal, channels);
    std::vector<int16_t> decoded = Decode(blocks, channels);
    ASSERT_GE(decoded.size(), signal.size());
    decoded.resize(signal.size());
    EXPECT_GT(SignalToNoiseDb(signal, decoded), 26.0) << channels << " channels";
  }
}

// Any start index, 89 to 255 included; every other one from 60 to 99.
uint8_t AnyStepIndexOftenHigh(std::mt19937& random) {
  return static_cast<uint8_t>(random() % 2 ? random() : 60 + random() % 40);
}

TEST(AdpcmDecoder, AgreesWithThePlainReferenceOnRandomRuns) {
  // Runs of every length against channel counts whose lanes fill the decoder's groups of
  // four exactly, partly and across blocks, and runs long enough for its vectors of 8 and
  // 32 lanes with blocks left over; any start index, 89 to 255 included; loud starts and
  // high indexes, so that the predictor clamps at both ends.
  std::mt19937 random(2024);
  size_t clamps = 0;
  for (unsigned channels : {1u, 2u, 3u, 5u, 8u}) {
    for (size_t blockCount : {1u, 2u, 3u, 4u, 5u, 7u, 16u, 45u, 77u}) {
      std::string bytes;
      for (size_t b = 0; b < blockCount; ++b) {
        PutRawAdpcmBlock(bytes, RandomAdpcmChannels(random, channels, AnyStepIndexOftenHigh));
      }
      std::vector<int16_t> expected = ReferenceDecode(
          reinterpret_cast<const uint8_t*>(bytes.data()), blockCount, channels, &clamps);
      std::vector<int16_t> out(expected.size() + 1, kUnwritten);
      DecodeBlocks(reinterpret_cast<const uint8_t*>(bytes.data()), 0, blockCount, channels,
                   out.data());
      EXPECT_EQ(out.back(), kUnwritten) << "wrote past the run";
      out.pop_back();
      ASSERT_EQ(out, expected) << channels << " channels, " << blockCount << " blocks";
    }
  }
  EXPECT_GT(clamps, 1000u) << "the runs should clamp often";
}

}  // namespace
