// Reads the record the way a version resource is read: the first translation of the
// translation table picks the string table whose InternalName and FileVersion are used.
#include "mod_info.h"

#include <cstdint>
#include <vector>

#include "console.h"
#include "platform.h"

static std::string TrimControlAndSpace(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

std::string GetModuleVersionText(const std::string& fileName) {
  std::string internalName, fileVersion;
  std::vector<char> record;
  if (GetVersionRecordSize(fileName) != 0 && ReadVersionRecord(fileName, record)) {
    std::string translations;
    if (QueryVersionValue(record, "\\VarFileInfo\\Translation", translations) &&
        translations.size() >= 4) {
      const unsigned char* first = reinterpret_cast<const unsigned char*>(translations.data());
      unsigned language = first[0] | first[1] << 8;
      unsigned codePage = first[2] | first[3] << 8;
      std::string table = Format("\\StringFileInfo\\%.4X%.4X\\", language, codePage);
      std::string value;
      if (QueryVersionValue(record, table + "InternalName", value)) internalName = value;
      if (QueryVersionValue(record, table + "FileVersion", value)) fileVersion = value;
    }
  }
  return TrimControlAndSpace(internalName + " " + fileVersion);
}

std::string GetOwnVersionText() { return GetModuleVersionText(GetOwnExecutablePath()); }
