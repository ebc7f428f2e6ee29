// Names derived from a known name: the same asset in another language folder, under
// another extension, or as another member of a numbered sequence. Each derivation hands
// its candidates to `take`, in a fixed order, and stops early when `take` returns false.
#pragma once

#include <functional>
#include <string>
#include <vector>

typedef std::function<bool(const std::string&)> TTakeName;

// The ten language names a path can hold, upper-case.
extern const char* const kLanguageNames[10];

// For each language name in `name` that stands as a whole component or between separators
// of a stem ("/", "\", "_", "-", "."), the name with each of the other nine in its place,
// written in the case the name uses (upper, lower or capitalised). Language names are
// matched without regard to case.
bool LanguageVariants(const std::string& name, const TTakeName& take);

// `name` with the extension of its last component replaced by each of `extensions` (given
// without the dot) that differs from its own without regard to case. A name without an
// extension gives nothing.
bool ExtensionVariants(const std::string& name, const std::vector<std::string>& extensions,
                       const TTakeName& take);

// For each digit run of 1 to 3 digits in the last component, the name with every other
// value of that width in its place, counting up. With `takePattern`, a digit run is
// counted through only when `takePattern` accepts its pattern: the name with the run's
// digits replaced by as many NUL bytes, the same for every name of the sequence.
bool NumberedSiblings(const std::string& name, const TTakeName& take,
                      const TTakeName& takePattern = nullptr);

// Every derivation of `name` in turn: its language variants, its extension variants (when
// `takePattern` accepts the stem's pattern: the name without its extension, a NUL and the
// number of extensions, the same for every name of the stem while no extension is added)
// and its numbered siblings (NumberedSiblings with `takePattern`).
bool DeriveName(const std::string& name, const std::vector<std::string>& extensions,
                const TTakeName& take, const TTakeName& takePattern);

// The extension of the last component without its dot; empty when there is none.
std::string ExtensionOf(const std::string& name);
