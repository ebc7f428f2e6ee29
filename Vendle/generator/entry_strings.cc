#include "generator/entry_strings.h"

#include <algorithm>

#include "generator/name_derivations.h"
#include "generator/path_strings.h"
#include "names/hash_name.h"

bool IsPlainName(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.' || c == '/' || c == '\\';
  });
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// One pass over the text: every string of every entry scanned is ranked.
TStringRank RankString(std::string_view text) {
  size_t separators = 0, lastSeparator = std::string_view::npos, lastDot = std::string_view::npos;
  bool numbered = false;  // a digit in the last component
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (IsSeparator(c)) {
      ++separators;
      lastSeparator = at;
      numbered = false;
    } else if (c >= '0' && c <= '9') {
      numbered = true;
    } else if (c == '.') {
      lastDot = at;
    }
  }
  TStringRank rank{0, false, 0};
  if (separators <= 1 && !text.empty() && !IsSeparator(text[0])) {
    rank.Bare = true;
    // The extension of the last component, without its dot.
    if (lastDot != std::string_view::npos &&
        (lastSeparator == std::string_view::npos || lastDot > lastSeparator))
      rank.ExtensionHash = PathHash(text.substr(lastDot + 1));
  }
  const size_t group = !IsPlainName(text) ? 2 : separators == 0 ? 1 : 0;
  rank.Rank = static_cast<uint8_t>(2 * group + (numbered ? 1 : 0));
  return rank;
}

namespace {

// The first text of each path hash in one list of an entry: open addressing on the hash's
// top bits, linear probing, at most half full, so that a text is looked up and, when new,
// added in one probe. A slot holds the hash and the text's index in the list plus one
// (0: free).
struct TFirstOfHash {
  std::vector<uint64_t> Slots;
  size_t Count = 0;
};

// The slot of `hash` in `table`: the one that holds it, or the free one where it goes.
uint64_t& SlotOf(TFirstOfHash& table, uint32_t hash) {
  if (2 * (table.Count + 1) > table.Slots.size()) {
    std::vector<uint64_t> old = std::move(table.Slots);
    table.Slots.assign(old.empty() ? 64 : 2 * old.size(), 0);
    for (uint64_t slot : old)
      if (slot != 0) SlotOf(table, static_cast<uint32_t>(slot >> 32)) = slot;
  }
  const size_t mask = table.Slots.size() - 1;
  size_t at = static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (table.Slots[at] != 0 && static_cast<uint32_t>(table.Slots[at] >> 32) != hash)
    at = (at + 1) & mask;
  return table.Slots[at];
}

// `text` in `all`, marked as a repeat when it is the text of the first one of its hash in
// `list` (`seen` indexes it by hash); a repeat shares that one's text.
TEntryText AddText(std::string& all, TFirstOfHash& seen, const std::vector<TEntryText>& list,
                   std::string_view text) {
  const uint32_t hash = PathHash(text);
  uint64_t& slot = SlotOf(seen, hash);
  if (slot != 0) {
    const TEntryText& first = list[static_cast<uint32_t>(slot) - 1];
    if (first.Length == text.size() && all.compare(first.Offset, text.size(), text) == 0)
      return {first.Offset, first.Length, hash, true};
  } else {
    // The first of the hash stays.
    slot = uint64_t{hash} << 32 | (list.size() + 1);
    ++seen.Count;
  }
  TEntryText added{static_cast<uint32_t>(all.size()), static_cast<uint32_t>(text.size()), hash,
                   false};
  all += text;
  return added;
}

}  // namespace

TEntryStrings PrepareEntryStrings(const std::string& runs, const std::string* name,
                                  TEntryWants wants) {
  TEntryStrings strings;
  TFirstOfHash seenStrings, seenGuesses, seenBare;
  std::vector<TEntryText> stringTexts;  // of Strings, for their repeats
  ForEachPathString(runs, [&](std::string_view text) {
    if (strings.Text.size() >= kEntryStringBytes) return false;
    if (wants.Guesses && name != nullptr && IsPlainName(text))
      RelativeToFolder(*name, std::string(text), [&](const std::string& guess) {
        strings.Guesses.push_back(AddText(strings.Text, seenGuesses, strings.Guesses, guess));
        return true;
      });
    // The bare names also tell where the folders end the runs (KeepEntryStrings).
    if ((wants.Joined || wants.Paths) && std::none_of(text.begin(), text.end(), IsSeparator) &&
        strings.Bare.size() < kBareNamesPerEntry)
      strings.Bare.push_back(AddText(strings.Text, seenBare, strings.Bare, text));
    const TEntryText string = AddText(strings.Text, seenStrings, stringTexts, text);
    strings.Strings.push_back({string, string.Repeat ? TStringRank{} : RankString(text),
                               static_cast<uint32_t>(strings.Guesses.size()),
                               static_cast<uint32_t>(strings.Bare.size())});
    stringTexts.push_back(strings.Strings.back().String);
    return true;
  });
  // A folder joined with bare names that find no room ends the entry's runs: without the
  // paths the folders alone are wanted, without the folders they are kept for where they
  // end the paths.
  if (!wants.Paths && !wants.Joined) return strings;
  // Once no folder can be joined in the archive, the keep's first folder with a bare name
  // to join ends the runs. It has one for certain when the first string is a bare name:
  // the keep reaches that string whatever room is left. The runs after it are left out:
  // on binary data they are most of the runs prepared.
  const bool endsAtFolder =
      !wants.Joined && !strings.Strings.empty() && strings.Strings[0].BareEnd > 0;
  TFirstOfHash seen[2];  // of the folders and of the paths
  std::vector<TEntryText> runTexts[2];
  ForEachNameRun(runs, [&](std::string_view run) {
    if (strings.Text.size() >= kEntryStringBytes) return false;
    const bool folder = run.back() == '\\' || run.back() == '/';
    if ((folder && !IsWordyFolder(run)) || (!folder && !wants.Paths)) return true;
    runTexts[folder].push_back(AddText(strings.Text, seen[folder], runTexts[folder], run));
    strings.NameRuns.push_back({runTexts[folder].back(), folder});
    return !(folder && endsAtFolder);
  });
  return strings;
}

TEntryStrings ScanEntryStrings(const char* data, size_t size, const std::string* name,
                               TEntryWants wants) {
  return PrepareEntryStrings(FindPathRuns(data, size, wants.Paths || wants.Joined, !wants.Joined),
                             name, wants);
}

size_t EntryStringsBytes(const TEntryStrings& strings) {
  return strings.Text.capacity() +
         strings.Strings.capacity() * sizeof(TEntryStrings::TOccurrence) +
         (strings.Guesses.capacity() + strings.Bare.capacity()) * sizeof(TEntryText) +
         strings.NameRuns.capacity() * sizeof(TEntryStrings::TNameRun);
}

std::string_view TextOf(const TEntryStrings& strings, const TEntryText& text) {
  return std::string_view(strings.Text.data() + text.Offset, text.Length);
}
