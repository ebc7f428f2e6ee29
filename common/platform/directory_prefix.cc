// The directory prefix of a path, the same on every system: it ends at the last of the
// delimiters the platform names in IsPathDelimiter.
#include "platform/platform.h"

size_t DirectoryPrefixLength(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathDelimiter(path[i - 1])) return i;
  return 0;
}
