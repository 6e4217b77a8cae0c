// @word and @words: words of a text by a delimiter set, counted from either end.
#include <string>

#include "core/format.h"
#include "expand/expand.h"
#include "expand/functions.h"

namespace kesh::functions {
namespace {

constexpr std::size_t kWordMax = 511;
constexpr std::int64_t kWordsCounter = 16384;

struct WordScan {
  std::string delimiters = " ,\t";
  bool backward = false;
  std::string_view text;
};

// Reads the optional '"delimiters",' prefix; returns where the rest starts.
std::size_t ReadDelimiters(std::string_view argument, WordScan& scan) {
  if (argument.empty() || argument[0] != '"') return 0;
  const std::size_t close = argument.find('"', 1);
  scan.delimiters = std::string(argument.substr(1, close == std::string_view::npos ? close : close - 1));
  TranslateEscapes(scan.delimiters);
  std::size_t pos = close == std::string_view::npos ? argument.size() : close + 1;
  if (pos < argument.size() && argument[pos] == ' ') ++pos;
  if (pos < argument.size() && argument[pos] == ',') {
    ++pos;
    while (pos < argument.size() && argument[pos] == ' ') ++pos;
  }
  return pos;
}

// Word number counter of the text (counting down to 0), scanning from the
// chosen end. found is false when the text ended first; counter is then what
// is left of it.
std::string_view FindWord(const WordScan& scan, std::int64_t& counter, bool& found) {
  const std::string_view t = scan.text;
  const auto delimiter = [&](char c) { return scan.delimiters.find(c) != std::string::npos; };
  const auto quote = [](char c) { return c == '`' || c == '"'; };
  std::size_t i = scan.backward ? t.size() : 0;
  for (;;) {
    std::size_t start, end;
    if (!scan.backward) {
      while (i < t.size() && delimiter(t[i])) ++i;
      start = i;
      while (i < t.size() && !delimiter(t[i])) {
        if (quote(t[i])) {
          const std::size_t close = t.find(t[i], i + 1);
          i = close == std::string_view::npos ? t.size() : close + 1;
        } else {
          ++i;
        }
      }
      end = i;
    } else {
      while (i > 0 && delimiter(t[i - 1])) --i;
      end = i;
      while (i > 0 && !delimiter(t[i - 1])) {
        if (quote(t[i - 1])) {
          const std::size_t open = i >= 2 ? t.rfind(t[i - 1], i - 2) : std::string_view::npos;
          i = open == std::string_view::npos ? 0 : open;
        } else {
          --i;
        }
      }
      start = i;
    }
    if (counter == 0) {
      found = true;
      return t.substr(start, end - start);
    }
    if (scan.backward ? i == 0 : i >= t.size()) break;
    --counter;
  }
  found = false;
  return {};
}

// A "-" (after any blanks) before the number or text scans from the end.
bool ReadBackward(std::string_view argument, std::size_t& pos) {
  std::size_t at = pos;
  while (at < argument.size() && argument[at] == ' ') ++at;
  if (at >= argument.size() || argument[at] != '-') return false;
  pos = at + 1;
  return true;
}

}  // namespace

int Word(Call& call) {
  WordScan scan;
  std::size_t pos = ReadDelimiters(call.argument, scan);
  scan.backward = ReadBackward(call.argument, pos);
  const std::string_view rest = call.argument.substr(pos);
  std::int64_t counter = 0, textAt = -1;
  if (Scan(rest, "%d ,%n", &counter, &textAt) < 1) return kInvalidParameter;
  scan.text = textAt >= 0 ? rest.substr(static_cast<std::size_t>(textAt)) : std::string_view();
  bool found = false;
  const std::string_view word = FindWord(scan, counter, found);
  call.result = word.substr(0, kWordMax);
  return 0;
}

int Words(Call& call) {
  WordScan scan;
  std::size_t pos = ReadDelimiters(call.argument, scan);
  scan.backward = ReadBackward(call.argument, pos);
  scan.text = call.argument.substr(pos);
  std::int64_t counter = kWordsCounter;
  bool found = false;
  FindWord(scan, counter, found);
  call.result = std::to_string(kWordsCounter + 1 - counter);
  return 0;
}

}  // namespace kesh::functions
