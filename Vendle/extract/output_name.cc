#include "extract/output_name.h"

#include <algorithm>

#include "platform/platform.h"
#include "portable_name.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool MakeOutputPath(const std::string& name, TNameOrigin origin, std::string& path) {
  path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  size_t start = 0;
  for (;;) {
    if (start < path.size() && path[start] == '/')
      ++start;
    else if (path.size() - start >= 2 && IsDriveLetter(path[start]) && path[start + 1] == ':')
      start += 2;
    else
      break;
  }
  path.erase(0, start);
  // The file system would stop at a NUL byte and open a shorter path than the name.
  if (path.find('\0') != std::string::npos) return false;
  // Each component as Windows holds it (a looked-up name only: a found name is the
  // system's own), then without the forms the system reads specially. The scratch strings
  // are kept from name to name: a run makes one path per entry.
  thread_local std::string checked, component;
  checked.clear();
  for (size_t begin = 0; begin <= path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    component.assign(path, begin, end - begin);
    if (origin == noLookedUp && !MakePortableComponent(component)) return false;
    if (IsSpecialPathComponent(component)) return false;
    checked += component;
    if (end < path.size()) checked += '/';
    begin = end + 1;
  }
  path.swap(checked);
  return true;
}
