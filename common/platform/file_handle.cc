// Ownership of an open file, the same on every system: a moved-from TFile holds no handle,
// and whatever a TFile still holds when it goes is closed by the platform's CloseFile.
#include "platform/platform.h"

TFile::TFile(TFile&& other) noexcept : Handle(other.Handle), OutputRecord(other.OutputRecord) {
  other.Handle = -1;
  other.OutputRecord = nullptr;
}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    CloseFile(*this);
    Handle = other.Handle;
    OutputRecord = other.OutputRecord;
    other.Handle = -1;
    other.OutputRecord = nullptr;
  }
  return *this;
}

TFile::~TFile() { CloseFile(*this); }
