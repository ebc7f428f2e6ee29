// The line reader of name files: a text file read in chunks, one candidate path per line,
// each line handed on as the Windows-1252 byte string the archives hash.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text_encoding.h"

// How a name file's text is stored. A file that starts with a UTF-8 or UTF-16 byte-order
// mark is read in that form; one that is well-formed UTF-8 as a whole and holds a byte
// above 0x7F is read as UTF-8 (in Windows-1252 that takes every letter above 0x7F to be
// followed by one to three of the symbols and punctuation at 0x80-0xBF, which paths do
// not do); any other file is read byte for byte.
enum TTextEncoding {
  teAnsi,
  teUtf8,
  teUtf16Le,
  teUtf16Be,
};

struct TNameFileFormat {
  TTextEncoding Encoding = teAnsi;
  size_t MarkSize = 0;  // bytes of the byte-order mark
};

// Reads `file` from its start to its end (only to the mark when it has one) and leaves it
// at byte 0 again; false when it cannot go back there, as with a pipe.
bool DetectNameFileFormat(TFile& file, TNameFileFormat& format);

// Lines of the decoded text end at LF (a CR LF pair included: every CR is dropped from the
// line). A 0x1A at the start of a line ends the file; inside a line it ends the line there,
// the rest of that line is skipped, and a further 0x1A in that rest ends the file. A line
// of a Unicode file that holds a character Windows-1252 lacks names nothing and is left
// out.
struct TNameFileReader {
  TFile* File = nullptr;
  TNameFileFormat Format;
  std::vector<char> Chunk;  // bytes as read
  std::string Decoded;      // a UTF-16 chunk as UTF-8
  TUtf16Decoder Utf16;
  const char* Text = nullptr;  // the chunk's text: Chunk, or Decoded for UTF-16
  size_t Pos = 0;
  size_t End = 0;
  bool Finished = false;
  std::string Unicode;  // the current line before its conversion
};

// Reads `file`, which is at byte 0, as text of `format`.
void StartNameFileReader(TNameFileReader& reader, TFile& file, const TNameFileFormat& format,
                         size_t chunkSize = 65536);

// The next line without its line end, in Windows-1252; false when there is none.
bool ReadNameLine(TNameFileReader& reader, std::string& line);
