// Offsets: 0 "RIFF", 4 RiffSize, 8 "WAVE", 12 "fmt ", 16 format chunk size 16, 20 tag,
// 22 channels, 24 rate, 28 byte rate, 32 block align, 34 bits, 36 "data", 40 data size.
#include "wave_header.h"

#include <cstring>

#include "little_endian.h"

TWaveHeader MakeWaveHeader(unsigned channels, uint32_t sampleRate, uint32_t pcmBytes) {
  TWaveHeader header;
  header.RiffSize = 36 + pcmBytes;
  header.Channels = static_cast<uint16_t>(channels);
  header.SampleRate = sampleRate;
  // The field is 32 bits wide; a rate too high for it wraps as it would in the field.
  header.ByteRate = static_cast<uint32_t>(uint64_t{sampleRate} * channels * 2);
  header.BlockAlign = static_cast<uint16_t>(channels * 2);
  header.DataSize = pcmBytes;
  return header;
}

std::array<uint8_t, kWaveHeaderBytes> WaveHeaderBytes(const TWaveHeader& header) {
  std::array<uint8_t, kWaveHeaderBytes> bytes{};
  uint8_t* p = bytes.data();
  memcpy(p, "RIFF", 4);
  StoreU32(p + 4, header.RiffSize);
  memcpy(p + 8, "WAVE", 4);
  memcpy(p + 12, "fmt ", 4);
  StoreU32(p + 16, 16);
  StoreU16(p + 20, header.FormatTag);
  StoreU16(p + 22, header.Channels);
  StoreU32(p + 24, header.SampleRate);
  StoreU32(p + 28, header.ByteRate);
  StoreU16(p + 32, header.BlockAlign);
  StoreU16(p + 34, header.BitsPerSample);
  memcpy(p + 36, "data", 4);
  StoreU32(p + 40, header.DataSize);
  return bytes;
}
