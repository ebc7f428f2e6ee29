// The 44-byte header of a 16-bit PCM WAV file: a RIFF chunk holding a "fmt " chunk and
// the "data" chunk that follows the header.
#pragma once

#include <array>
#include <cstdint>

constexpr unsigned kWaveHeaderBytes = 44;

struct TWaveHeader {
  uint32_t RiffSize = 0;  // 36 + DataSize: everything after the first 8 bytes
  uint16_t FormatTag = 1;  // PCM
  uint16_t Channels = 0;
  uint32_t SampleRate = 0;
  uint32_t ByteRate = 0;  // SampleRate * Channels * 2
  uint16_t BlockAlign = 0;  // Channels * 2
  uint16_t BitsPerSample = 16;
  uint32_t DataSize = 0;  // bytes of samples after the header
};

// The header of `pcmBytes` bytes of interleaved 16-bit samples. The caller has checked
// that 36 + pcmBytes fits the 32-bit size fields.
TWaveHeader MakeWaveHeader(unsigned channels, uint32_t sampleRate, uint32_t pcmBytes);

// The header as it is stored, field by field in little-endian order.
std::array<uint8_t, kWaveHeaderBytes> WaveHeaderBytes(const TWaveHeader& header);
