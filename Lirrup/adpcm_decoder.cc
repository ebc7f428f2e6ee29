// Block layout, for C channels (C * 36 bytes):
//   C channel headers of 4 bytes: int16 first sample, uint8 step index, one spare byte;
//   then 8 groups, each of C little-endian uint32 data words (one per channel), every word
//   eight 4-bit codes, lowest bits first.
// Each block starts afresh from its headers; nothing carries over between blocks.
#include "adpcm_decoder.h"

#include "little_endian.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HAVE_ADPCM_AVX2 1
#endif

namespace {

// NibbleDifference and NextStepIndex for every step index and code at once, packed into
// one word per pair so that a code costs a single load: the difference in the high bits (it
// needs 17 with its sign), and the row of the next step index (index * 16, at most 1408) in
// the low 11. The step index's chain from one code to the next is then an add, a load and
// a mask.
constexpr int kRowBits = 11;
constexpr int32_t kRowMask = (1 << kRowBits) - 1;

struct TNibbleTable {
  int32_t Entry[(kMaxStepIndex + 1) * 16];
};

constexpr TNibbleTable MakeNibbleTable() {
  TNibbleTable table{};
  for (int index = 0; index <= kMaxStepIndex; ++index)
    for (unsigned code = 0; code < 16; ++code)
      table.Entry[index * 16 + code] =
          NibbleDifference(index, code) * (1 << kRowBits) + NextStepIndex(index, code) * 16;
  return table;
}

constexpr TNibbleTable kNibbleTable = MakeNibbleTable();

// One channel of one block: its header, its data words and its places in the output.
struct TLane {
  const uint8_t* Header;
  const uint8_t* Words;  // the first of 8 words, 4 * channels bytes apart
  int16_t* Out;          // its first sample, channels samples apart
};

// Lanes given one by one, for any channel count.
struct TLaneList {
  const TLane* Lanes;
  size_t Channels;
  const uint8_t* Header(unsigned k) const { return Lanes[k].Header; }
  const uint8_t* Words(unsigned k) const { return Lanes[k].Words; }
  int16_t* Out(unsigned k) const { return Lanes[k].Out; }
};

// Lane k is channel k % C of block k / C of a run of whole blocks: every address is a
// constant offset from the run's start, which leaves the registers to the lanes' state.
template <unsigned C>
struct TBlockRun {
  static constexpr size_t Channels = C;
  const uint8_t* Block;
  int16_t* First;
  const uint8_t* Header(unsigned k) const {
    return Block + size_t{kBlockBytesPerChannel} * C * (k / C) + 4 * size_t{k % C};
  }
  const uint8_t* Words(unsigned k) const { return Header(k) + size_t{4} * C; }
  int16_t* Out(unsigned k) const { return First + size_t{kBlockFrames} * C * (k / C) + k % C; }
};

// Decodes `n` lanes side by side: the lanes share nothing, so the processor can run their
// chains of step indexes at the same time.
template <unsigned n, typename TLayout>
void DecodeLanes(const TLayout& lanes) {
  const size_t channels = lanes.Channels;
  int32_t predictor[n], row[n];
  for (unsigned k = 0; k < n; ++k) {
    const uint8_t* header = lanes.Header(k);
    predictor[k] = static_cast<int16_t>(LoadU16(header));
    row[k] = 16 * (header[2] > kMaxStepIndex ? kMaxStepIndex : header[2]);
    lanes.Out(k)[0] = static_cast<int16_t>(predictor[k]);
  }
  size_t sample = 0;
  for (unsigned group = 0; group < 8; ++group) {
    uint32_t word[n];
    for (unsigned k = 0; k < n; ++k) word[k] = LoadU32(lanes.Words(k) + 4 * channels * group);
    const unsigned codes = group < 7 ? 8 : 7;
    for (unsigned i = 0; i < codes; ++i) {
      sample += channels;
      for (unsigned k = 0; k < n; ++k) {
        int32_t entry = kNibbleTable.Entry[row[k] + (word[k] >> (4 * i) & 0xF)];
        row[k] = entry & kRowMask;
        int32_t value = predictor[k] + (entry >> kRowBits);
        // Clipping is rare in real signals: a test and a branch that is almost never
        // taken cost less than clamping every sample.
        if (__builtin_expect(static_cast<uint32_t>(value + 32768) > 0xFFFF, 0))
          value = value < 0 ? -32768 : 32767;
        predictor[k] = value;
        lanes.Out(k)[sample] = static_cast<int16_t>(predictor[k]);
      }
    }
  }
}

// Mono and stereo runs, four lanes at a time from whole blocks; returns the blocks done.
template <unsigned C>
size_t DecodeRun(const uint8_t* block, size_t blockCount, int16_t* destination) {
  constexpr unsigned kBlocks = 4 / C;
  size_t b = 0;
  for (; b + kBlocks <= blockCount; b += kBlocks)
    DecodeLanes<4>(TBlockRun<C>{block + b * kBlockBytesPerChannel * C,
                                destination + b * kBlockFrames * C});
  return b;
}

#ifdef HAVE_ADPCM_AVX2

// Eight predictors, which lie in the range of int16_t, stored as int16_t.
__attribute__((target("avx2"))) inline void KeepSamples(__m256i predictor, int16_t* to) {
  __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(predictor),
                                   _mm256_extracti128_si256(predictor, 1));
  _mm_store_si128(reinterpret_cast<__m128i*>(to), packed);
}

// The samples of 8 * V lanes, kept one row per sample of every lane, put into the output's
// order: rows s0..s0+7 of eight lanes at a time, transposed, so that column k is lane k's
// samples s0..s0+7.
template <unsigned C, unsigned V>
__attribute__((target("avx2"))) inline void PutLanesInOrder(
    const int16_t (&samples)[kBlockFrames][8 * V], int16_t* destination) {
  for (unsigned v = 0; v < V; ++v) {
    for (unsigned s0 = 0; s0 < kBlockFrames; s0 += 8) {
      __m128i r[8], a[8], b[8], t[8];
      for (unsigned j = 0; j < 8; ++j)
        r[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(&samples[s0 + j][8 * v]));
      for (unsigned j = 0; j < 8; j += 2) {
        a[j] = _mm_unpacklo_epi16(r[j], r[j + 1]);
        a[j + 1] = _mm_unpackhi_epi16(r[j], r[j + 1]);
      }
      for (unsigned j = 0; j < 8; j += 4) {
        b[j] = _mm_unpacklo_epi32(a[j], a[j + 2]);
        b[j + 1] = _mm_unpackhi_epi32(a[j], a[j + 2]);
        b[j + 2] = _mm_unpacklo_epi32(a[j + 1], a[j + 3]);
        b[j + 3] = _mm_unpackhi_epi32(a[j + 1], a[j + 3]);
      }
      for (size_t j = 0; j < 4; ++j) {
        t[2 * j] = _mm_unpacklo_epi64(b[j], b[j + 4]);
        t[2 * j + 1] = _mm_unpackhi_epi64(b[j], b[j + 4]);
      }
      for (unsigned k = 0; k < 8; k += C) {
        const unsigned lane = 8 * v + k;
        int16_t* out = destination + size_t{kBlockFrames} * C * (lane / C) + size_t{C} * s0;
        if constexpr (C == 1) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), t[k]);
        } else {
          // Two channels: the lanes of one block, their samples interleaved.
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(t[k], t[k + 1]));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                           _mm_unpackhi_epi16(t[k], t[k + 1]));
        }
      }
    }
  }
}

// Eight lanes to a vector, V vectors side by side: each code of a lane is one gather of
// its packed table entry, and the V chains of gathers overlap. A lane's samples are kept
// in `samples`, one row per sample of every lane, and turned into the output's order
// eight by eight.
template <unsigned C, unsigned V>
__attribute__((target("avx2"))) void DecodeLanesAvx2(const uint8_t* block,
                                                     int16_t* destination) {
  constexpr unsigned kLanes = 8 * V;
  static_assert(kLanes % C == 0);
  alignas(32) int32_t offsets[kLanes];
  for (unsigned k = 0; k < kLanes; ++k)
    offsets[k] = static_cast<int32_t>(kBlockBytesPerChannel * C * (k / C) + 4 * (k % C));
  const __m256i rowMask = _mm256_set1_epi32(kRowMask);
  const __m256i codeMask = _mm256_set1_epi32(0xF);
  const __m256i lowest = _mm256_set1_epi32(-32768);
  const __m256i highest = _mm256_set1_epi32(32767);
  const int* const base = reinterpret_cast<const int*>(block);
  alignas(16) int16_t samples[kBlockFrames][kLanes];
  __m256i header[V], predictor[V], row[V], word[V];
  for (unsigned v = 0; v < V; ++v) {
    header[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets + 8 * v));
    __m256i bytes = _mm256_i32gather_epi32(base, header[v], 1);
    predictor[v] = _mm256_srai_epi32(_mm256_slli_epi32(bytes, 16), 16);
    __m256i index = _mm256_and_si256(_mm256_srli_epi32(bytes, 16), _mm256_set1_epi32(0xFF));
    row[v] = _mm256_slli_epi32(_mm256_min_epi32(index, _mm256_set1_epi32(kMaxStepIndex)), 4);
    KeepSamples(predictor[v], &samples[0][8 * v]);
  }
  unsigned sample = 0;
  for (unsigned group = 0; group < 8; ++group) {
    const __m256i at = _mm256_set1_epi32(static_cast<int>(4 * C * (group + 1)));
    for (unsigned v = 0; v < V; ++v)
      word[v] = _mm256_i32gather_epi32(base, _mm256_add_epi32(header[v], at), 1);
    const unsigned codes = group < 7 ? 8 : 7;
    for (unsigned i = 0; i < codes; ++i) {
      ++sample;
      for (unsigned v = 0; v < V; ++v) {
        __m256i code = _mm256_and_si256(word[v], codeMask);
        word[v] = _mm256_srli_epi32(word[v], 4);
        __m256i entry = _mm256_i32gather_epi32(kNibbleTable.Entry,
                                               _mm256_add_epi32(row[v], code), 4);
        row[v] = _mm256_and_si256(entry, rowMask);
        __m256i value = _mm256_add_epi32(predictor[v], _mm256_srai_epi32(entry, kRowBits));
        predictor[v] = _mm256_min_epi32(_mm256_max_epi32(value, lowest), highest);
        KeepSamples(predictor[v], &samples[sample][8 * v]);
      }
    }
  }
  PutLanesInOrder<C, V>(samples, destination);
}

// Mono and stereo runs, as many blocks as fill whole vectors; returns the blocks done.
template <unsigned C>
size_t DecodeRunAvx2(const uint8_t* block, size_t blockCount, int16_t* destination) {
  constexpr size_t kWide = 4, kWideBlocks = 8 * kWide / C, kNarrowBlocks = 8 / C;
  size_t b = 0;
  for (; b + kWideBlocks <= blockCount; b += kWideBlocks)
    DecodeLanesAvx2<C, kWide>(block + b * kBlockBytesPerChannel * C,
                              destination + b * kBlockFrames * C);
  for (; b + kNarrowBlocks <= blockCount; b += kNarrowBlocks)
    DecodeLanesAvx2<C, 1>(block + b * kBlockBytesPerChannel * C,
                          destination + b * kBlockFrames * C);
  return b;
}

// The tables as vectors of 16-bit words: the step table in three, for indexes 0-31, 32-63
// and 64-88, and the index table in one, for codes 0-15.
struct TTableVectors {
  int16_t Steps[96];
  int16_t IndexSteps[32];
};

constexpr TTableVectors MakeTableVectors() {
  TTableVectors tables{};
  for (int index = 0; index <= kMaxStepIndex; ++index) tables.Steps[index] = kStepTable[index];
  // What a code adds to a step index away from both ends, where nothing is clamped.
  const int middle = kMaxStepIndex / 2;
  for (unsigned code = 0; code < 16; ++code)
    tables.IndexSteps[code] = static_cast<int16_t>(NextStepIndex(middle, code) - middle);
  return tables;
}

constexpr TTableVectors kTableVectors = MakeTableVectors();

// The 16-bit words of the 32-bit `words` of lanes 0-15 (`low`) and 16-31 (`high`): each
// lane's bits 0-15 (`shift` 0) or 16-31 (`shift` 16). Here and below, the forms with an
// all-ones mask are the plain instructions; g++ 12 takes the plain intrinsics' undefined
// inputs for uninitialized values.
__attribute__((target("avx512bw"))) inline __m512i LaneWords(__m512i low, __m512i high,
                                                              unsigned shift) {
  const __mmask16 all = 0xFFFF;
  const __m256i first = _mm512_maskz_cvtepi32_epi16(all, _mm512_maskz_srli_epi32(all, low, shift));
  const __m256i second =
      _mm512_maskz_cvtepi32_epi16(all, _mm512_maskz_srli_epi32(all, high, shift));
  return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(first), second, 1);
}

// Sixteen 32-bit words of `base`, at the byte offsets `offsets`.
__attribute__((target("avx512bw"))) inline __m512i GatherWords(const int* base,
                                                                __m512i offsets) {
  return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, offsets, base, 1);
}

// Thirty-two lanes as the 16-bit words of one vector, and no load per code: a code's step
// is picked from the step table held in three registers (indexes 64-88 by the index's low
// five bits), its next step index from the index table in a fourth, and the clamping of
// the predictor is a saturating add. The difference can pass 16 bits, so it is added in
// two parts of one sign: the whole step (code bit 4) and the rest (at most 4095 + 16383 +
// 8191); a sum that saturates in the first add stays saturated in the second, so the two
// clamp as one. The step index's chain from one code to the next is an add, a max and a min.
template <unsigned C>
__attribute__((target("avx512bw"))) void DecodeLanesAvx512(const uint8_t* block,
                                                           int16_t* destination) {
  constexpr unsigned kLanes = 32;
  static_assert(kLanes % C == 0);
  alignas(64) int32_t offsets[kLanes];
  for (unsigned k = 0; k < kLanes; ++k)
    offsets[k] = static_cast<int32_t>(kBlockBytesPerChannel * C * (k / C) + 4 * (k % C));
  const __m512i steps0 = _mm512_loadu_si512(kTableVectors.Steps);
  const __m512i steps1 = _mm512_loadu_si512(kTableVectors.Steps + 32);
  const __m512i steps2 = _mm512_loadu_si512(kTableVectors.Steps + 64);
  const __m512i indexTable = _mm512_loadu_si512(kTableVectors.IndexSteps);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i codeMask = _mm512_set1_epi16(0xF);
  const __m512i lastIndex = _mm512_set1_epi16(kMaxStepIndex);
  const __m512i lastLowIndex = _mm512_set1_epi16(63);
  const __m512i bit1 = _mm512_set1_epi16(1), bit2 = _mm512_set1_epi16(2);
  const __m512i bit4 = _mm512_set1_epi16(4), bit8 = _mm512_set1_epi16(8);
  const int* const base = reinterpret_cast<const int*>(block);
  alignas(64) int16_t samples[kBlockFrames][kLanes];
  const __m512i lowHeaders = _mm512_load_si512(offsets);
  const __m512i highHeaders = _mm512_load_si512(offsets + 16);
  __m512i headerLow = GatherWords(base, lowHeaders);
  __m512i headerHigh = GatherWords(base, highHeaders);
  __m512i predictor = LaneWords(headerLow, headerHigh, 0);
  __m512i index = _mm512_min_epu16(
      _mm512_and_si512(LaneWords(headerLow, headerHigh, 16), _mm512_set1_epi16(0xFF)),
      lastIndex);
  _mm512_store_si512(samples[0], predictor);
  unsigned sample = 0;
  for (unsigned group = 0; group < 8; ++group) {
    const __m512i at = _mm512_set1_epi32(static_cast<int>(4 * C * (group + 1)));
    const __m512i wordsLow = GatherWords(base, _mm512_add_epi32(lowHeaders, at));
    const __m512i wordsHigh = GatherWords(base, _mm512_add_epi32(highHeaders, at));
    // Codes 0-3 of each lane's word in its low 16 bits, codes 4-7 in its high 16.
    const __m512i halves[2] = {LaneWords(wordsLow, wordsHigh, 0),
                               LaneWords(wordsLow, wordsHigh, 16)};
    const unsigned codes = group < 7 ? 8 : 7;
    for (unsigned i = 0; i < codes; ++i) {
      ++sample;
      const __m512i code =
          _mm512_and_si512(_mm512_srli_epi16(halves[i / 4], 4 * (i % 4)), codeMask);
      __m512i step = _mm512_permutex2var_epi16(steps0, index, steps1);
      step = _mm512_mask_permutexvar_epi16(step, _mm512_cmpgt_epi16_mask(index, lastLowIndex),
                                           index, steps2);
      __m512i rest = _mm512_srli_epi16(step, 3);
      rest = _mm512_mask_add_epi16(rest, _mm512_test_epi16_mask(code, bit2), rest,
                                   _mm512_srli_epi16(step, 1));
      rest = _mm512_mask_add_epi16(rest, _mm512_test_epi16_mask(code, bit1), rest,
                                   _mm512_srli_epi16(step, 2));
      __m512i top = _mm512_maskz_mov_epi16(_mm512_test_epi16_mask(code, bit4), step);
      const __mmask32 negative = _mm512_test_epi16_mask(code, bit8);
      top = _mm512_mask_sub_epi16(top, negative, zero, top);
      rest = _mm512_mask_sub_epi16(rest, negative, zero, rest);
      predictor = _mm512_adds_epi16(_mm512_adds_epi16(predictor, top), rest);
      index = _mm512_add_epi16(index, _mm512_permutexvar_epi16(code, indexTable));
      index = _mm512_min_epi16(_mm512_max_epi16(index, zero), lastIndex);
      _mm512_store_si512(samples[sample], predictor);
    }
  }
  PutLanesInOrder<C, 4>(samples, destination);
}

// Mono and stereo runs, as many blocks as fill 32 lanes; returns the blocks done.
template <unsigned C>
size_t DecodeRunAvx512(const uint8_t* block, size_t blockCount, int16_t* destination) {
  constexpr size_t kBlocks = 32 / C;
  size_t b = 0;
  for (; b + kBlocks <= blockCount; b += kBlocks)
    DecodeLanesAvx512<C>(block + b * kBlockBytesPerChannel * C,
                         destination + b * kBlockFrames * C);
  return b;
}

#endif

// Mono and stereo runs, as the processor allows; returns the blocks done.
template <unsigned C>
size_t DecodeWholeBlocks(const uint8_t* block, size_t blockCount, int16_t* destination) {
  size_t done = 0;
#ifdef HAVE_ADPCM_AVX2
  const size_t blockBytes = size_t{kBlockBytesPerChannel} * C;
  static const bool avx512 = __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512) done = DecodeRunAvx512<C>(block, blockCount, destination);
  if (avx2)
    done += DecodeRunAvx2<C>(block + done * blockBytes, blockCount - done,
                             destination + done * kBlockFrames * C);
#endif
  return done + DecodeRun<C>(block + done * blockBytes, blockCount - done,
                             destination + done * kBlockFrames * C);
}

}  // namespace

void DecodeBlocks(const uint8_t* source, size_t position, size_t blockCount, unsigned channels,
                  int16_t* destination) {
  const size_t blockBytes = size_t{channels} * kBlockBytesPerChannel;
  const uint8_t* block = source + position;
  size_t done = channels == 1   ? DecodeWholeBlocks<1>(block, blockCount, destination)
                : channels == 2 ? DecodeWholeBlocks<2>(block, blockCount, destination)
                                : 0;
  block += done * blockBytes;
  destination += done * channels * kBlockFrames;
  // Every channel of every other block is a lane of its own; four at a time.
  constexpr unsigned kWidth = 4;
  TLane lanes[kWidth];
  unsigned pending = 0;
  for (size_t b = done; b < blockCount; ++b) {
    for (unsigned c = 0; c < channels; ++c) {
      lanes[pending++] = {block + 4 * size_t{c}, block + 4 * (size_t{channels} + c),
                          destination + c};
      if (pending == kWidth) {
        DecodeLanes<kWidth>(TLaneList{lanes, channels});
        pending = 0;
      }
    }
    block += blockBytes;
    destination += size_t{channels} * kBlockFrames;
  }
  for (unsigned k = 0; k < pending; ++k) DecodeLanes<1>(TLaneList{lanes + k, channels});
}
