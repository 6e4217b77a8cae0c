// Alias and variable expansion of a command, and escape translation.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kesh {

// Expands an alias at the start of command. limit is the room the text may
// grow to ("Command line too long" beyond it). 0, or non-zero after a report.
int ExpandAliases(std::string& command, std::size_t limit);
// Expands "%" references of text. nested: 1 for the argument text of a
// function or "%[...]". 0, or non-zero after a report.
int ExpandVariables(std::string& text, int nested, std::size_t limit);
// Removes escape characters and translates what follows them (^n, ^t, ...).
void TranslateEscapes(std::string& text);
// Translates the escape at position pos (text[pos] is the escape character):
// the escape is removed and the next character translated. Returns false when
// nothing was translated (no escape processing, or nothing follows).
bool TranslateEscapeAt(std::string& text, std::size_t pos);
char EscapeTranslation(char c);

}  // namespace kesh
