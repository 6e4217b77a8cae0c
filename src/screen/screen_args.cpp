// Numbers, positions and colours of the screen commands.
#include "screen/screen_args.h"

#include "config/colours.h"
#include "os/console.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Takes decimal numbers, cursor positions and colour words off the front of a string_view the
// caller passes by reference. ReadSigned does the number work and reports whether a sign was
// written, which ReadPosition needs to tell absolute values from cursor-relative ones. No position
// is checked against the screen size here.
void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// A number and whether it was written with a sign.
bool ReadSigned(std::string_view& text, int& value, bool& signedForm) {
  SkipBlanks(text);
  std::string_view rest = text;
  bool negative = false;
  signedForm = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    signedForm = true;
    rest.remove_prefix(1);
  }
  if (rest.empty() || !IsDigit(rest.front())) return false;
  long long n = 0;
  while (!rest.empty() && IsDigit(rest.front())) {
    // Once n has nine significant digits, further ones are consumed but dropped, so 1234567890
    // reads as 123456789 and the cast to int cannot overflow.
    if (n < 100000000) n = n * 10 + (rest.front() - '0');
    rest.remove_prefix(1);
  }
  value = static_cast<int>(negative ? -n : n);
  text = rest;
  return true;
}

}  // namespace

bool ReadNumber(std::string_view& text, int& value) {
  bool signedForm = false;
  return ReadSigned(text, value, signedForm);
}

bool ReadPosition(std::string_view& text, int& row, int& column) {
  int cursorRow = 0, cursorColumn = 0;
  os::GetCursor(cursorRow, cursorColumn);
  bool relative = false;
  if (!ReadSigned(text, row, relative)) return false;
  // With the cursor on row 10, "-2" gives row 8.
  if (relative) row += cursorRow;
  SkipBlanks(text);
  while (!text.empty() && text.front() == ',') text.remove_prefix(1);
  if (!ReadSigned(text, column, relative)) return false;
  if (relative) column += cursorColumn;
  return true;
}

int ReadColour(std::string_view& text) {
  SkipBlanks(text);
  return ParseColourWithBorder(text, false);
}

}  // namespace kesh
