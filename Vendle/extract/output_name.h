// The path an entry is written to. Names come from a name file, which is input like any
// other: whatever it holds, the output must land in the current directory or below it.
#pragma once

#include <string>

enum TNameOrigin {
  noLookedUp,  // a line of the name file
  noFound,     // made from the archive's found name, a name the system holds already
};

// Turns a looked-up or generated name into a relative output path: "\" becomes "/", and
// leading separators and drive prefixes such as "C:" are stripped. A looked-up name's
// components lose their trailing dots and spaces, so that "readme.txt." is "readme.txt" on
// every system, as Windows would make it. Returns false for a name with a ".." component,
// which could climb out of the current directory, or another component the system reads
// specially (on Windows: device names such as NUL), for a looked-up name with a component
// no Windows name can be (empty once its dots and spaces are gone, or holding one of
// < > " | ? * or a control character), and for a name holding a NUL byte, which the file
// system would read as a shorter path.
bool MakeOutputPath(const std::string& name, TNameOrigin origin, std::string& path);
