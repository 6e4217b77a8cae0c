// Reading the numbers and positions of the screen commands' arguments.
#pragma once
#include <string_view>

namespace kesh {

// A decimal number as "%d" reads it (blanks before it skipped, then an
// optional sign); text moves past it. False when no digit is there.
bool ReadNumber(std::string_view& text, int& value);
// "row col" with an optional comma between them; a number written with a
// leading "+" or "-" is relative to the cursor's row or column.
bool ReadPosition(std::string_view& text, int& row, int& column);
// The colour words that follow (no border): the attribute, or -1.
int ReadColour(std::string_view& text);

}  // namespace kesh
