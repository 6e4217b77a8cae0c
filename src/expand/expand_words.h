// The first word of a command found without the full argument scan, for the
// common case of plain text: the hot paths of alias and variable expansion ask
// for it on every command.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "config/options.h"
#include "core/shell.h"
#include "text/byte_set.h"

namespace kesh {

// Start and end of the first word of text when it is plain (letters, digits and
// "@._-:\" only, ended by a blank or the end of the text): then it is exactly
// the word NthArg(text, 0) gives, where ArgumentAt places it. Nothing otherwise
// (the caller uses NthArg).
inline std::optional<std::pair<std::size_t, std::size_t>> PlainFirstWord(std::string_view text) {
  constexpr std::size_t kArgumentMax = 511;
  const SessionOptions& o = Options();
  const bool commas = TheShell().commaDelimits;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || (text[i] == ',' && commas))) ++i;
  static constexpr ByteSet kPlain("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@._-:\\");
  const auto plain = [&](char c) {
    return kPlain.Has(c) && c != o.EscapeChar && c != o.CommandSep && c != o.SwitchChar;
  };
  std::size_t j = i;
  while (j < text.size() && plain(text[j])) ++j;
  if (j == i || j - i > kArgumentMax) return std::nullopt;
  if (j < text.size() && text[j] != ' ' && text[j] != '\t') return std::nullopt;
  return std::make_pair(i, j);
}

}  // namespace kesh
