// The colour notation ("bright white on blue", "15 on 1"), colour attributes
// and the ANSI sequence through which the shell sets the screen colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kesh {

inline constexpr int kNoColour = -1;

// Reads the colour words at the start of text: [Bright|Blink ...] fg [ON]
// [Bright] bg. Sets foreground and background when their words are present and
// valid (each is left unchanged otherwise) and returns the position after the
// words read.
std::size_t ParseColours(std::string_view text, int& foreground, int& background);
// One colour word: a number or a colour name (first three letters); 255 when invalid.
int ColourWordValue(std::string_view word);
// The colour of the word after the first word beginning "BOR" (255 when it is
// missing or invalid); 0 when no such word is among the words of text.
int BorderColourOf(std::string_view text);
// ParseColours, then the attribute background * 16 + foreground, or -1 when
// either is missing. With borderAllowed, "BORDER colour" (0 to 7) after the
// words sets the screen border. text is shortened to what follows the words used.
int ParseColourWithBorder(std::string_view& text, bool borderAllowed);
// COLOR's colour form (also CLS with arguments): the attribute and border of
// text are set; 0, or 1 after the COLOR usage was shown.
int SetColoursFromText(std::string_view text);
// The colour with foreground and background exchanged (bright and blink
// dropped), black on white when that gives black on black: the status and
// highlight colour of the full-screen tools.
std::uint8_t SwappedColours(std::uint8_t attribute);
// Writes ESC "[0;" [1;] [5;] 30+fg ";" 40+bg "m" to standard output.
void AnsiColour(int attribute);
// The screen's blink or bright-background state from the BrightBG option.
void ApplyBrightBG();
// The screen border (overscan) colour.
void SetBorderColour(int colour);

}  // namespace kesh
