// Widths and terminal-safe forms of text that came from outside (file names,
// descriptions): a character is one UTF-8 sequence, and a name may hold bytes
// that are no valid UTF-8 or control characters that would steer a terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kesh {

// Characters in text: each valid UTF-8 sequence and each stray byte counts one.
std::size_t DisplayWidth(std::string_view text);
// The first count characters of text (whole sequences).
std::string_view FirstCharacters(std::string_view text, std::size_t count);
// text with every control character (C0, DEL, C1) and every byte that is not
// part of valid UTF-8 shown as "?": nothing of it can change the terminal.
std::string TerminalSafe(std::string_view text);
// text with its control characters in a visible form, for messages shown on a
// terminal: C0 as "^" and a letter ("^[" for escape), DEL as "^?", a C1
// character as "^[" and its 7-bit form; a byte that is no valid UTF-8 as "?".
std::string VisibleControls(std::string_view text);
// Whether TerminalSafe would change text.
bool NeedsTerminalSafe(std::string_view text);
// text padded with blanks to width characters (never cut).
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace kesh
