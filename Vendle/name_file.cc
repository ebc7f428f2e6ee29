#include "name_file.h"

static const char kEndOfFile = '\x1A';

void StartNameFileReader(TNameFileReader& reader, TFile& file, size_t chunkSize) {
  reader.File = &file;
  reader.Chunk.resize(chunkSize);
  reader.Pos = reader.End = 0;
  reader.Finished = false;
}

// Makes at least one unread byte available; false at the end of the file.
static bool Fill(TNameFileReader& reader) {
  if (reader.Pos < reader.End) return true;
  reader.Pos = 0;
  reader.End = ReadBytes(*reader.File, reader.Chunk.data(), reader.Chunk.size());
  return reader.End > 0;
}

// After a 0x1A inside a line: drops the rest of the line with its line end.
static void SkipRestOfLine(TNameFileReader& reader) {
  while (Fill(reader)) {
    char c = reader.Chunk[reader.Pos++];
    if (c == '\n') return;
    if (c == kEndOfFile) break;
  }
  reader.Finished = true;
}

bool ReadNameLine(TNameFileReader& reader, std::string& line) {
  line.clear();
  if (reader.Finished) return false;
  // A line end as the last byte of the file does not start another line.
  if (!Fill(reader) || reader.Chunk[reader.Pos] == kEndOfFile) {
    reader.Finished = true;
    return false;
  }
  while (Fill(reader)) {
    const char* begin = reader.Chunk.data() + reader.Pos;
    const char* end = reader.Chunk.data() + reader.End;
    const char* stop = begin;
    while (stop < end && *stop != '\n' && *stop != '\r' && *stop != kEndOfFile) ++stop;
    line.append(begin, stop);
    reader.Pos += static_cast<size_t>(stop - begin);
    if (stop == end) continue;
    char c = reader.Chunk[reader.Pos++];
    if (c == '\n') return true;
    if (c == kEndOfFile) {
      SkipRestOfLine(reader);
      return true;
    }
    // A CR is dropped: before LF it is part of the line end, elsewhere it is stray.
  }
  reader.Finished = true;  // the last line had no line end
  return true;
}
