// Lirrup: converts every track of every audio stream matching a file mask into a 16-bit
// PCM WAV file in the current directory.
#include "console.h"
#include "convert_stream.h"
#include "mask_walk.h"
#include "platform.h"

int main(int argc, char** argv) {
  PrepareProcess();
  if (argc < 2) {
    WriteLine("Incorrect number of parameters.");
    return 0;
  }
  // Further arguments are ignored.
  WalkFileMask(argv[1], omRead, pnFullPath, ConvertStream);
  return 0;
}
