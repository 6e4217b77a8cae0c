// NthArg: one argument of a command's text, the way every command splits it.
#include "config/options.h"
#include "core/commands.h"
#include "core/shell.h"

namespace kesh {
namespace {

constexpr std::size_t kArgumentMax = 511;
std::size_t gLastPosition = 0;

bool IsBlankOrComma(char c) { return c == ' ' || c == '\t' || (c == ',' && TheShell().commaDelimits); }

}  // namespace

std::string ArgumentDelimiters() {
  std::string stops = " \t";
  if (TheShell().commaDelimits) stops += ',';
  stops += Options().SwitchChar;
  return stops;
}

bool NextArgument(std::string& text, std::size_t& from, std::string_view quotes, std::size_t& start, std::size_t& end) {
  std::size_t i = from;
  while (i < text.size() && IsBlankOrComma(text[i])) ++i;
  if (i >= text.size()) return false;
  start = i;
  const std::size_t scan = text[i] == Options().SwitchChar ? i + 1 : i;
  const long stop = FindUnquoted(text, ArgumentDelimiters(), quotes, scan);
  if (stop < 0) return false;
  end = static_cast<std::size_t>(stop);
  from = end;
  return true;
}

std::string NthArg(std::string_view source, int n) {
  const bool bracket = n < 0;
  const int index = n == -32767 ? 0 : (n < 0 ? -n : n);
  const std::string_view quotes = bracket ? std::string_view("`\"[") : std::string_view("`\"");
  std::string text(source);
  std::size_t from = 0, start = 0, end = 0;
  for (int k = 0; k <= index; ++k) {
    if (!NextArgument(text, from, quotes, start, end)) return {};
  }
  gLastPosition = start;
  return text.substr(start, std::min(end - start, kArgumentMax));
}

std::size_t LastArgPosition() { return gLastPosition; }

}  // namespace kesh
