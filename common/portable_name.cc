/*
 * Trims one name component in place before checking its characters, so a refused one may come back
 * shortened.
 */
#include "portable_name.h"

#include <string_view>

bool MakePortableComponent(std::string& component) {
  if (component.empty() || component == "." || component == "..") return true;
  size_t kept = component.find_last_not_of(". ");
  // Nothing but dots and spaces, such as "...", is refused unchanged.
  if (kept == std::string::npos) return false;
  component.erase(kept + 1);
  for (char c : component)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>\"|?*").find(c) != std::string_view::npos)
      return false;
  return true;
}
