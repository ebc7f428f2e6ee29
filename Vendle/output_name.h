// The path an entry is written to. Names come from a name file, which is input like any
// other: whatever it holds, the output must land in the current directory or below it.
#pragma once

#include <string>

// Turns a looked-up or generated name into a relative output path: "\" becomes "/", and
// leading separators and drive prefixes such as "C:" are stripped. Returns false for a
// name with a ".." component, which could climb out of the current directory, or another
// component the system reads specially (on Windows: device names such as NUL), and for one
// holding a NUL byte, which the file system would read as a shorter path.
bool MakeOutputPath(const std::string& name, std::string& path);
