// The line reader of name files: a text file read in chunks, one candidate path per line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform.h"

// Lines end at LF (a CR LF pair included: every CR is dropped from the line). A 0x1A at
// the start of a line ends the file; inside a line it ends the line there, the rest of
// that line is skipped, and a further 0x1A in that rest ends the file.
struct TNameFileReader {
  TFile* File = nullptr;
  std::vector<char> Chunk;
  size_t Pos = 0;
  size_t End = 0;
  bool Finished = false;
};

// Reads `file` from its current position on.
void StartNameFileReader(TNameFileReader& reader, TFile& file, size_t chunkSize = 65536);

// The next line without its line end; false when there is none.
bool ReadNameLine(TNameFileReader& reader, std::string& line);
