// The banner of an executable: its internal name and file version, from the version
// record built into it.
#pragma once

#include <string>

#include "platform/platform.h"

// The banner of `record`: the internal name and the file version of its first translation,
// joined by one space, with every character at or below the space removed from both ends.
// A missing value leaves its part empty; a record without translations gives "".
std::string VersionBanner(const TVersionRecord& record);

// The banner of the executable `fileName`; empty when the file has no readable record.
std::string GetModuleVersionText(const std::string& fileName);

// The banner of the running program.
std::string GetOwnVersionText();
