/*
 * The identities stay in ascending order, by Volume and then Index, so that both insertion and
 * lookup find their place by binary search.
 */
#include "protected_files.h"

#include <algorithm>

void AddProtectedFile(TProtectedFiles& files, const TFileIdentity& identity) {
  auto at = std::lower_bound(files.Identities.begin(), files.Identities.end(), identity);
  if (at == files.Identities.end() || *at != identity) files.Identities.insert(at, identity);
}

bool IsProtectedFile(const TProtectedFiles& files, const TFileIdentity& identity) {
  return std::binary_search(files.Identities.begin(), files.Identities.end(), identity);
}
