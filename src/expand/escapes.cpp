// Escape characters: the escape removed and the next character translated.
#include "config/options.h"
#include "expand/expand.h"

namespace kesh {

// Letters of the table are matched without regard to case; any other
// character, capitals included, stands for itself.
char EscapeTranslation(char c) {
  switch (c) {
    case 'b':
    case 'B': return '\b';
    case 'c':
    case 'C': return ',';
    case 'e':
    case 'E': return '\x1b';
    case 'f':
    case 'F': return '\f';
    case 'n':
    case 'N': return '\n';
    case 'r':
    case 'R': return '\r';
    case 's':
    case 'S': return ' ';
    case 't':
    case 'T': return '\t';
    default: return c;
  }
}

bool TranslateEscapeAt(std::string& text, std::size_t pos) {
  if (Options().ExpansionFlags & kNoEscapes) return false;
  if (pos + 1 >= text.size()) return false;
  text.erase(pos, 1);
  text[pos] = EscapeTranslation(text[pos]);
  return true;
}

void TranslateEscapes(std::string& text) {
  if (Options().ExpansionFlags & kNoEscapes) return;
  const char escape = Options().EscapeChar;
  if (text.find(escape) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The translated character is not looked at again, so "^^" gives one "^".
    if (text[i] == escape && i + 1 < text.size())
      out += EscapeTranslation(text[++i]);
    else
      out += text[i];
  }
  text = std::move(out);
}

}  // namespace kesh
