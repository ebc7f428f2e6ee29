// Game-like file content for the benchmark workload: a seeded generator of text, tables,
// structured binary records, image-like rows and incompressible blobs, so that the
// archives compress roughly the way real game data does. The same seed gives the same
// bytes on every machine.
#pragma once

#include <cstdint>
#include <string>

// splitmix64: small, fast, and identical everywhere.
struct TRandom {
  uint64_t State;
};

uint64_t NextRandom(TRandom& random);
// A value in 0 .. bound-1 (bound > 0).
uint32_t RandomBelow(TRandom& random, uint32_t bound);
// A value in [0, 1).
double RandomUnit(TRandom& random);

enum TContentKind {
  ckText,     // scripts and dialogue: words, sentences, lines
  ckTable,    // comma-separated rows of ids, names and numbers
  ckRecords,  // arrays of little binary structs whose fields drift slowly
  ckImage,    // 8-bit pixel rows: gradients with a little noise
  ckBlob,     // already-compressed data: random bytes
  ckKindCount
};

const char* ContentExtension(TContentKind kind);

// `size` bytes of content of the given kind.
std::string MakeContent(TRandom& random, TContentKind kind, size_t size);
