// The banner rules over a record the platform layer has read.
#include "mod_info.h"

namespace {

// Bytes are compared as unsigned, so those from 0x80 up, negative where char is signed, are kept.
// Text with nothing above the space gives an empty string.
std::string TrimControlAndSpace(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// The value `name` of `translation`'s string table, empty when the record has none.
std::string StringValue(const TVersionRecord& record,
                        const TVersionTranslation& translation, const std::string& name) {
  auto table = record.Strings.find(translation);
  if (table == record.Strings.end()) return "";
  auto value = table->second.find(name);
  return value == table->second.end() ? "" : value->second;
}

}  // namespace

std::string VersionBanner(const TVersionRecord& record) {
  std::string internalName, fileVersion;
  // Calling front() on an empty list is undefined, so without a translation both parts stay empty.
  if (!record.Translations.empty()) {
    const TVersionTranslation& first = record.Translations.front();
    internalName = StringValue(record, first, "InternalName");
    fileVersion = StringValue(record, first, "FileVersion");
  }
  // Trimming also removes the joining space when a part is missing: an empty name and "1.2" give
  // "1.2", and two empty parts give an empty string.
  return TrimControlAndSpace(internalName + " " + fileVersion);
}

std::string GetModuleVersionText(const std::string& fileName) {
  return VersionBanner(ReadVersionRecord(fileName));
}

std::string GetOwnVersionText() { return GetModuleVersionText(GetOwnExecutablePath()); }
