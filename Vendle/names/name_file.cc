// A UTF-16 file is decoded chunk by chunk into UTF-8, so the line rules run over the same
// bytes in every form: LF, CR and 0x1A are single bytes in UTF-8 and never part of a
// longer character.
#include "names/name_file.h"

#include <cstring>

namespace {

const char kEndOfFile = '\x1A';

}  // namespace

bool DetectNameFileFormat(TFile& file, TNameFileFormat& format) {
  std::vector<char> chunk(65536);
  std::string head;
  TUtf8Check check;
  format = TNameFileFormat();
  while (size_t got = ReadBytes(file, chunk.data(), chunk.size())) {
    if (head.size() < 3) head.append(chunk.data(), std::min<size_t>(got, 3 - head.size()));
    if (head.size() >= 2 && (head.compare(0, 2, "\xFF\xFE") == 0 ||
                             head.compare(0, 2, "\xFE\xFF") == 0)) {
      format = {head[0] == '\xFF' ? teUtf16Le : teUtf16Be, 2};
      break;
    }
    if (head.size() >= 3 && head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      format = {teUtf8, 3};
      break;
    }
    CheckUtf8(check, chunk.data(), got);
  }
  if (format.MarkSize == 0 && IsNonAsciiUtf8(check)) format = {teUtf8, 0};
  return SeekTo(file, 0);
}

void StartNameFileReader(TNameFileReader& reader, TFile& file, const TNameFileFormat& format,
                         size_t chunkSize) {
  reader.File = &file;
  reader.Format = format;
  reader.Chunk.resize(chunkSize);
  reader.Utf16 = TUtf16Decoder();
  reader.Utf16.BigEndian = format.Encoding == teUtf16Be;
  reader.Text = reader.Chunk.data();
  reader.Pos = reader.End = 0;
  char mark[3];
  reader.Finished = ReadBytes(file, mark, format.MarkSize) < format.MarkSize;
}

namespace {

// Makes at least one unread byte of text available; false at the end of the file.
bool Fill(TNameFileReader& reader) {
  if (reader.Pos < reader.End) return true;
  reader.Pos = 0;
  if (reader.Format.Encoding != teUtf16Le && reader.Format.Encoding != teUtf16Be) {
    reader.End = ReadBytes(*reader.File, reader.Chunk.data(), reader.Chunk.size());
    return reader.End > 0;
  }
  // A chunk may end inside a code unit or a surrogate pair, and then decodes to nothing.
  reader.Decoded.clear();
  while (reader.Decoded.empty()) {
    size_t got = ReadBytes(*reader.File, reader.Chunk.data(), reader.Chunk.size());
    if (got == 0) {
      FinishUtf16(reader.Utf16, reader.Decoded);
      break;
    }
    DecodeUtf16(reader.Utf16, reader.Chunk.data(), got, reader.Decoded);
  }
  reader.Text = reader.Decoded.data();
  reader.End = reader.Decoded.size();
  return reader.End > 0;
}

// The first `byte` in [begin, end), or end.
const char* FindByte(const char* begin, const char* end, char byte) {
  const void* found = memchr(begin, byte, static_cast<size_t>(end - begin));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// After a 0x1A inside a line: drops the rest of the line with its line end.
void SkipRestOfLine(TNameFileReader& reader) {
  while (Fill(reader)) {
    char c = reader.Text[reader.Pos++];
    if (c == '\n') return;
    if (c == kEndOfFile) break;
  }
  reader.Finished = true;
}

// The next line of the decoded text, as it stands there.
bool ReadTextLine(TNameFileReader& reader, std::string& line) {
  line.clear();
  if (reader.Finished) return false;
  // A line end as the last byte of the file does not start another line.
  if (!Fill(reader) || reader.Text[reader.Pos] == kEndOfFile) {
    reader.Finished = true;
    return false;
  }
  while (Fill(reader)) {
    const char* begin = reader.Text + reader.Pos;
    const char* end = reader.Text + reader.End;
    // The line stops at the first LF, CR or 0x1A. Most lines hold neither of the last two,
    // so the LF is looked for first and the others only before it.
    const char* stop = FindByte(begin, end, '\n');
    stop = FindByte(begin, stop, '\r');
    stop = FindByte(begin, stop, kEndOfFile);
    line.append(begin, stop);
    reader.Pos += static_cast<size_t>(stop - begin);
    if (stop == end) continue;
    char c = reader.Text[reader.Pos++];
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

}  // namespace

bool ReadNameLine(TNameFileReader& reader, std::string& line) {
  if (reader.Format.Encoding == teAnsi) return ReadTextLine(reader, line);
  while (ReadTextLine(reader, reader.Unicode))
    if (Windows1252OfUtf8(reader.Unicode, line)) return true;
  line.clear();
  return false;
}
