/*
 * Decides whether one more output can join those being written. The checks all come before the
 * first insert, so a refused path leaves the sets as they were.
 */
#include "outputs_in_flight.h"

#include <vector>

#include "platform.h"

std::string OutputKey(const std::string& path) {
  std::string key = path;
  AnsiUpperCase(key);
  return key;
}

bool AddOutputInFlight(TOutputsInFlight& outputs, const std::string& path) {
  std::string key = OutputKey(path);
  if (outputs.Directories.count(key)) return false;
  // Where the directories above the file end: "a" and "a/b" of "a/b/c".
  std::vector<size_t> ends;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (slash > 0) ends.push_back(slash);
  // Offsets found in the path also cut the key, so upper-casing must keep the length. With "A/x"
  // in flight, "a/y" is refused: same key "A", different spelling.
  for (size_t end : ends) {
    std::string directoryKey = key.substr(0, end);
    if (outputs.Files.count(directoryKey)) return false;
    auto found = outputs.Directories.find(directoryKey);
    if (found != outputs.Directories.end() && found->second != path.substr(0, end)) return false;
  }
  outputs.Files.insert(key);
  for (size_t end : ends) outputs.Directories.emplace(key.substr(0, end), path.substr(0, end));
  return true;
}
