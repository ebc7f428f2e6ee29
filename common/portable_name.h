// One component of an output name in the form Windows holds it as written, the same on
// every system, so that both builds make one tree from the same names.
#pragma once

#include <string>

// Drops the trailing dots and spaces of `component`, as Windows' own file functions drop
// them ("readme.txt." names "readme.txt"); "." and ".." stay as they are, and so does an
// empty component (a doubled separator). False when the component is then empty, or holds
// a character no Windows name can: < > " | ? * or a control character (below 0x20).
bool MakePortableComponent(std::string& component);
