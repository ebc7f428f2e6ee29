// Names derived from a known name: the same asset in another language folder, under
// another extension, or as another member of a numbered sequence. Each derivation hands
// its candidates to `take`, in a fixed order, and stops early when `take` returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef std::function<bool(const std::string&)> TTakeName;

// The language names a path can hold, upper-case: the ten the game ships first.
const size_t kLanguageNameCount = 20;
extern const char* const kLanguageNames[kLanguageNameCount];

// For each language word in `name` that stands as a whole component or between separators
// of a stem ("/", "\", "_", "-", "."), the name with each other word of its kind in its
// place, written in the case the name uses (upper, lower or capitalised): a language name
// by the other names, a two-letter code (en, de) or a three-letter one (eng, deu) by the
// other codes of its length, and a locale (en_US, pt-BR) by the other locales, with its
// separator. Words are matched without regard to case.
bool LanguageVariants(const std::string& name, const TTakeName& take);

// `name` with the extension of its last component replaced by each of `extensions` (given
// without the dot) that differs from its own without regard to case, then by each
// extension that tools make of its own or it is made of (tga and png to dds, wav to ogg,
// lua to luc, hlsl to fxo, txt to bin and the like) that `extensions` lacks, in the case of
// its own. A name without an extension gives nothing.
bool ExtensionVariants(const std::string& name, const std::vector<std::string>& extensions,
                       const TTakeName& take);

// For each digit run of 1 to 3 digits in the last component, the name with every other
// value of that width in its place, counting up; after a run at the top of its width (9,
// 99), the values one digit wider (10 to 99, 100 to 999). With `takePattern`, a digit run is
// counted through only when `takePattern` accepts its pattern: the name with the run's
// digits replaced by as many NUL bytes, the same for every name of the sequence.
bool NumberedSiblings(const std::string& name, const TTakeName& take,
                      const TTakeName& takePattern = nullptr);

// For a name holding one number pattern of a format string, the name with each number in
// its place: "%0Nd" (N of 1 to 3) gives the values of N digits, "%d" 0 to 999; "%i" as "%d".
bool NumberPatterns(const std::string& name, const TTakeName& take);

// Every derivation of `name` in turn: its language variants, its extension variants (when
// `takePattern` accepts the stem's pattern: the name without its extension, a NUL and the
// number of extensions, the same for every name of the stem while no extension is added)
// its number patterns and its numbered siblings (NumberedSiblings with `takePattern`).
bool DeriveName(const std::string& name, const std::vector<std::string>& extensions,
                const TTakeName& take, const TTakeName& takePattern);

// A candidate as two parts, written out only when asked for: nearly every candidate is
// looked up by its hash alone.
struct TNameParts {
  std::string_view Head, Tail;
  std::string Text() const;
};

// Receives a candidate and its path hash; returns false to stop.
typedef std::function<bool(const TNameParts& name, uint32_t hash)> TTakeHashedName;

// Receives the candidates of a number counted through at once: their path hashes in the
// order derived, and a way to write out the i-th of them; returns false to stop, as
// `take` would for each in turn (the caller knows at which).
typedef std::function<bool(const uint32_t* hashes, size_t count,
                           const std::function<std::string(size_t)>& textOf)>
    TTakeHashRun;

// DeriveName handing each candidate's path hash to `take` too; the numbers counted through
// and the extensions put on a stem get theirs from the hashes of the name's parts, without
// hashing (or writing out) each candidate again. With `takeRun`, the numbers counted
// through go to it a run at a time instead of to `take` one by one.
bool DeriveHashedName(const std::string& name, const std::vector<std::string>& extensions,
                      const TTakeHashedName& take, const TTakeName& takePattern,
                      const TTakeHashRun& takeRun = nullptr);

// A string found in the data of the entry named `name`, read as a path relative to that
// entry's folder: `string` under the folder, then under each folder above it (not at the
// root, where the string stands as it is), "." and ".." components folded, written with
// the separator of the entry's name. A string that starts at the root ("\", "/" or a
// drive) or whose ".." leave the root gives nothing; so does a name without a folder.
bool RelativeToFolder(const std::string& name, const std::string& string, const TTakeName& take);

// The folder part of `name`, with its last separator; empty when it has none.
std::string FolderOf(const std::string& name);

// The extension of the last component without its dot; empty when there is none.
std::string ExtensionOf(std::string_view name);
