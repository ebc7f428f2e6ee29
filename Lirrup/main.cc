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
  // Further arguments are ignored. No track may overwrite a stream of the run, the one
  // being read or one still to come.
  TMaskMatches streams = FindMaskMatches(argv[1]);
  TProtectedFiles protectedFiles;
  ProtectMatches(streams, protectedFiles);
  WalkFileMask(streams, omRead, pnFullPath,
               [&protectedFiles](TFile& file, const std::string& path) {
                 ConvertStream(file, path, protectedFiles);
               });
  return 0;
}
