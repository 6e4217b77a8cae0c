// The single quotes of a Linux program's arguments, as the shell reads them
// for a command that is not internal: a "'" that begins a word (at the start,
// or after a blank, tab, "=", ":" or ",") opens a quote that the next "'"
// closes; the text between is literal. Any other "'", and one never closed,
// is an ordinary character, so "grep don't file" keeps its apostrophe.
#pragma once
#include <cstddef>
#include <string_view>

namespace kesh {

// The position of the "'" that closes the quote opened at text[open], or
// npos when text[open] opens none.
constexpr std::size_t SingleQuoteEnd(std::string_view text, std::size_t open) {
  if (open >= text.size() || text[open] != '\'') return std::string_view::npos;
  if (open > 0) {
    const char before = text[open - 1];
    if (before != ' ' && before != '\t' && before != '=' && before != ':' && before != ',')
      return std::string_view::npos;
  }
  return text.find('\'', open + 1);
}

}  // namespace kesh
