// Printed output as lines, for comparing what a tool or a walk printed.
#pragma once

#include <string>
#include <vector>

// Splits output into lines without their line ends (LF, or CR LF as Windows prints them).
std::vector<std::string> Lines(const std::string& output);
