// The path hash under which a PAK archive stores each entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The form a path is hashed in: every "/" becomes "\", then ANSI upper-casing.
std::string NormaliseName(const std::string& name);

// h = h * 131 + b over the bytes of an already normalised name, each byte taken as a
// signed 8-bit value, modulo 2^32.
uint32_t HashName(const std::string& name);

// The archives' path hash of `name`: HashName(NormaliseName(name)) in one pass, without
// building the normalised copy (the name table hashes every line of a name file).
uint32_t PathHash(std::string_view name);
