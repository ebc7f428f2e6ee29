// The banner of an executable: its internal name and file version, read from the version
// record built into it.
#pragma once

#include <string>

// "<internal name> <file version>", trimmed; empty when the file has no readable record.
std::string GetModuleVersionText(const std::string& fileName);

// The banner of the running program.
std::string GetOwnVersionText();
