// The converter against a decoder that no one here wrote: sox reads the same ADPCM blocks
// wrapped as a standard IMA ADPCM WAV, and reads back the WAV files the converter writes.
// A standard decoder yields 65 samples per block and channel (the header sample and all
// 64 codes) where the converter yields 64, so the last one of each block is dropped.
#include <gtest/gtest.h>

#include <random>

#include "adpcm_encoder.h"
#include "byte_writer.h"
#include "ima_wav_writer.h"
#include "pcm_wav_reader.h"
#include "run_tool.h"
#include "rws_writer.h"
#include "temp_dir.h"
#include "test_signal.h"

namespace {

bool SoxInstalled(const TTempDir& dir) {
  return RunTool("sox", {"--version"}, dir.Path).ExitStatus == 0;
}

std::vector<int16_t> LittleEndianSamples(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return samples;
}

// An encoded sweep near full scale, blocks of random codes from random starting states
// (step index at most 88 and the spare header byte 0, the two things a standard decoder
// checks), and blocks that run into both ends of the sample range.
std::string MixedBlocks(unsigned channels) {
  std::string blocks =
      EncodeAdpcmBlocks(SineSweep(22050, 0.2, 50, 10000, 0.95, channels), channels);
  std::mt19937 random(channels);
  for (int b = 0; b < 40; ++b) {
    PutRawAdpcmBlock(blocks, RandomAdpcmChannels(random, channels));
  }
  for (unsigned edge = 0; edge < 2; ++edge) {
    std::vector<TRawChannelBlock> block(channels);
    for (unsigned c = 0; c < channels; ++c) {
      bool top = (c + edge) % 2 == 0;
      block[c].First = top ? 32000 : -32000;
      block[c].StepIndex = static_cast<uint8_t>(60 + c);
      for (uint32_t& word : block[c].Words) word = top ? 0x77777777 : 0xFFFFFFFF;
    }
    PutRawAdpcmBlock(blocks, block);
  }
  return blocks;
}

TEST(LirrupAgainstSox, DecodesEveryBlockLikeSox) {
  TTempDir dir;
  if (!SoxInstalled(dir)) GTEST_SKIP() << "sox is not installed; ./test installs it";
  for (unsigned channels : {1u, 2u, 5u}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    const std::string blocks = MixedBlocks(channels);
    const size_t blockCount = blocks.size() / (36 * channels);

    ASSERT_TRUE(WriteFileBytes(dir / "in.wav", ImaAdpcmWav(blocks, channels, 22050)));
    TRunResult sox = RunTool(
        "sox", {"in.wav", "-t", "raw", "-e", "signed", "-b", "16", "-L", "out.raw"}, dir.Path);
    ASSERT_EQ(sox.ExitStatus, 0) << sox.Output;
    std::vector<int16_t> reference = LittleEndianSamples(ReadFileBytes(dir / "out.raw"));
    ASSERT_EQ(reference.size(), blockCount * 65 * channels);
    std::vector<int16_t> expected;
    for (size_t b = 0; b < blockCount; ++b) {
      auto block = reference.begin() + b * 65 * channels;
      expected.insert(expected.end(), block, block + 64 * channels);
    }

    TRwsTrack track;
    track.Name = "T";
    track.Channels = static_cast<uint8_t>(channels);
    track.ClusterDataSize = 36 * channels * 8;
    track.Data = blocks;
    TRwsStream stream;
    stream.Tracks = {track};
    ASSERT_TRUE(WriteFileBytes(dir / "S.RWS", RwsFile(stream)));
    TRunResult run = RunTool(LIRRUP_UNDER_TEST, {"S.RWS"}, dir.Path);
    TPcmWav wav;
    ASSERT_TRUE(ReadPcmWav(ReadFileBytes(dir / "T.wav"), wav)) << run.Output;

    ASSERT_EQ(wav.Samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(wav.Samples[i], expected[i]) << "sample " << i;
    // The fixture did run into both ends of the range.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 32767), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), -32768), 0);
  }
}

std::string SoxInfo(const TTempDir& dir, const char* option, const std::string& file) {
  TRunResult info = RunTool("sox", {"--i", option, file}, dir.Path);
  std::vector<std::string> lines = Lines(info.Output);
  return info.ExitStatus == 0 && lines.size() == 1 ? lines[0] : "failed: " + info.Output;
}

TEST(LirrupAgainstSox, WrittenWavesReadBackWithTheirRateChannelsAndLength) {
  TTempDir dir;
  if (!SoxInstalled(dir)) GTEST_SKIP() << "sox is not installed; ./test installs it";
  TRwsTrack sweep;
  sweep.Name = "Sweep";
  sweep.SampleRate = 22050;
  sweep.Channels = 1;
  sweep.Data = EncodeAdpcmBlocks(SineSweep(22050, 1.0, 100, 5000, 0.5, 1), 1);  // 345 blocks
  sweep.ClusterDataSize = 36 * 50;
  sweep.ClusterSize = 4096;
  TRwsTrack chord;
  chord.Name = "Chord";
  chord.SampleRate = 44100;
  chord.Channels = 2;
  chord.Data = EncodeAdpcmBlocks(Chord(44100, 0.5, {261.6, 329.6, 392.0}, 0.7, 2), 2);  // 345
  chord.ClusterDataSize = 72 * 25;
  chord.ClusterSize = 4096;
  TRwsStream stream;
  stream.Tracks = {sweep, chord};
  ASSERT_TRUE(WriteFileBytes(dir / "DEMO.RWS", RwsFile(stream)));
  RunTool(LIRRUP_UNDER_TEST, {"DEMO.RWS"}, dir.Path);

  EXPECT_EQ(SoxInfo(dir, "-r", "Sweep.wav"), "22050");
  EXPECT_EQ(SoxInfo(dir, "-c", "Sweep.wav"), "1");
  EXPECT_EQ(SoxInfo(dir, "-s", "Sweep.wav"), std::to_string(345 * 64));
  EXPECT_EQ(SoxInfo(dir, "-D", "Sweep.wav"), "1.001361");  // 22080 / 22050 s
  EXPECT_EQ(SoxInfo(dir, "-r", "Chord.wav"), "44100");
  EXPECT_EQ(SoxInfo(dir, "-c", "Chord.wav"), "2");
  EXPECT_EQ(SoxInfo(dir, "-s", "Chord.wav"), std::to_string(345 * 64));
  EXPECT_EQ(SoxInfo(dir, "-D", "Chord.wav"), "0.500680");  // 22080 / 44100 s
}

}  // namespace
