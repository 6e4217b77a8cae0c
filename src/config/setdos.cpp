// SETDOS [/switch...]: shows or changes run-time options.
#include <optional>
#include <string>

#include "config/colours.h"
#include "config/directives.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/evaluator.h"
#include "os/console.h"
#include "os/errors.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// A decimal value: optional "-" and digits, nothing else.
std::optional<long> Decimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // A lone "-" has no digits left and is refused; at most nine digits keep the sum within a 32-bit
  // long.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// "1" to "8" for the set bits of the expansion flags, "0" when none is set.
std::string ExpansionText(std::uint8_t flags) {
  // Flags 0x05 have bits 0 and 2 set and give "13", the same digits that /X takes.
  if (flags == 0) return "0";
  std::string text;
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1u << bit)) text += static_cast<char>('1' + bit);
  return text;
}

int ShowSettings() {
  const SessionOptions& o = Options();
  // A ScreenRows of 0 means no fixed height, so the console is asked for its current one.
  const int rows = o.ScreenRows != 0 ? o.ScreenRows : os::ScreenRows();
  // The cursor sizes are signed (-1 leaves the cursor alone) and are shown so.
  Print("BRIGHTBG=%d\nCOMPOUND=%c\nDESCRIPTIONS=%u  (%s)\nESCAPE=%c\nEVAL=%d.%d\nEXPANSION=%s\n",
        static_cast<int>(o.BrightBG), o.CommandSep, static_cast<unsigned>(o.Descriptions), DescriptionFileName(),
        o.EscapeChar, static_cast<int>(o.EvalMin), static_cast<int>(o.EvalMax), ExpansionText(o.ExpansionFlags));
  Print("INPUT=%u\nMODE=%u\nNOCLOBBER=%u\nPARAMETERS=%c\nROWS=%u\nCURSOR OVERSTRIKE=%u\nCURSOR INSERT=%u\n",
        static_cast<unsigned>(o.LineInput), static_cast<unsigned>(o.EditMode), static_cast<unsigned>(o.NoClobber),
        o.ParameterChar, rows, static_cast<unsigned>(static_cast<std::uint16_t>(o.CursorOver)),
        static_cast<unsigned>(static_cast<std::uint16_t>(o.CursorIns)));
  Print("UPPER CASE=%u\nVERBOSE=%u\nSINGLESTEP=%u\n", static_cast<unsigned>(o.UpperCase),
        static_cast<unsigned>(o.BatchEcho), static_cast<unsigned>(o.SingleStep));
  return 0;
}

void ApplyCursorShape() {
  const SessionOptions& o = Options();
  // A -1 in either size leaves the cursor alone in both edit modes, not just in the mode that size
  // belongs to.
  if (o.CursorIns == -1 || o.CursorOver == -1) return;
  os::SetCursorShape(o.EditMode == 1 ? o.CursorIns : o.CursorOver);
}

// /X: digits switch expansion features off ("-") or on ("+", the start); "0" clears all.
std::uint8_t ExpansionSwitch(std::uint8_t flags, std::string_view list) {
  // A set bit means the feature is off, so "-" selects setting bits. From flags 0, "-13+1" goes
  // through 0x01 and 0x05 to 0x04. "0" clears the bits but keeps the current sign, "9" is skipped,
  // and any other character ends the list with the changes so far kept.
  bool setting = false;
  for (char c : list) {
    if (c == '-')
      setting = true;
    else if (c == '+')
      setting = false;
    else if (c == '0')
      flags = 0;
    else if (c >= '1' && c <= '8') {
      const auto bit = static_cast<std::uint8_t>(1u << (c - '1'));
      flags = setting ? (flags | bit) : (flags & ~bit);
    } else if (c != '9')
      break;
  }
  return flags;
}

std::string_view Unquoted(std::string_view text) {
  // An opening quote without a closing one is dropped too, while a closing quote alone stays part
  // of the text.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '"') return text.substr(1);
  return text;
}

// /I+name or /I-name.
int EnableCommand(std::string_view value, const char* argument) {
  if (value.size() < 2 || (value.front() != '+' && value.front() != '-'))
    return ReportError(os::kErrorInvalidParameter, argument);
  const std::string_view name = value.substr(1);
  // The search also finds disabled commands, which is what lets /I+ bring one back. The mark
  // belongs to one row, so disabling CD leaves CHDIR working although both share a handler.
  const int index = FindCommandByName(name);
  if (index < 0) return ReportError(kUnknownCommand, name);
  SetCommandDisabled(index, value.front() == '-');
  return 0;
}

// One switch; 0, or 2 after a report.
int ApplySwitch(const char* argument) {
  SessionOptions& o = Options();
  const std::string_view arg(argument);
  const auto bad = [&] { return ReportError(os::kErrorInvalidParameter, argument); };
  // Three characters are the least: switch character, letter and one character of value. The cases
  // below rely on this when they call value.front() without a test.
  if (arg.size() < 3 || arg[0] != o.SwitchChar) return bad();
  const char letter = static_cast<char>(arg[1] >= 'a' && arg[1] <= 'z' ? arg[1] - 32 : arg[1]);
  const std::string_view value = arg.substr(2);
  // Parsed once for all the cases; an empty result is an error only in those that need a number.
  const auto number = Decimal(value);
  const auto setByte = [&](std::uint8_t& field) {
    if (!number) return bad();
    field = static_cast<std::uint8_t>(*number);
    return 0;
  };
  // Only the first character of the value is stored and the rest is ignored; a letter or digit is
  // refused, leaving the old character in force.
  const auto setChar = [&](char& field) {
    if (IsLetterOrDigit(value.front())) return bad();
    field = value.front();
    return 0;
  };

  switch (letter) {
    case 'B':
      // The early return keeps a rejected value from reaching ApplyBrightBG.
      if (const int r = setByte(o.BrightBG); r) return r;
      ApplyBrightBG();
      return 0;
    case 'C': return setChar(o.CommandSep);
    case 'D':
      // A leading digit always means the number form, so a file name that starts with a digit has
      // to be quoted: /D"1list" sets the name, /D1list is an error.
      if (value.front() >= '0' && value.front() <= '9') return setByte(o.Descriptions);
      if (Unquoted(value).empty()) return bad();
      SetDescriptionFileName(Unquoted(value));
      return 0;
    case 'E': return setChar(o.EscapeChar);
    case 'F': {
      // The parser works on copies, so a rejected value leaves both limits as they were.
      int minDigits = o.EvalMin, maxDigits = o.EvalMax;
      if (!ParsePrecisionSpec(value, minDigits, maxDigits)) return bad();
      o.EvalMin = static_cast<std::uint16_t>(minDigits);
      o.EvalMax = static_cast<std::uint16_t>(maxDigits);
      return 0;
    }
    case 'I': return EnableCommand(value, argument);
    case 'L': return setByte(o.LineInput);
    case 'M': return setByte(o.EditMode);
    case 'N': return setByte(o.NoClobber);
    case 'P': return setChar(o.ParameterChar);
    case 'R':
      if (!number) return bad();
      o.ScreenRows = static_cast<std::uint16_t>(*number);
      return 0;
    case 'S': {
      // "over:ins": two numbers with one character between them.
      const std::size_t split = value.find_first_not_of("0123456789", value.front() == '-' ? 1 : 0);
      // "10:100" splits at index 2 into 10 and 100. For "-1:-1" the search starts after the sign,
      // so the first minus is not taken for the separator. A lone "15" has no split and changes
      // the overstrike size only.
      const auto over = Decimal(value.substr(0, split));
      if (!over) return bad();
      o.CursorOver = static_cast<std::int16_t>(*over);
      // The second number is optional: when it is missing or unreadable, CursorIns keeps its value
      // and no error is reported.
      if (split != std::string_view::npos && split + 1 < value.size())
        if (const auto ins = Decimal(value.substr(split + 1))) o.CursorIns = static_cast<std::int16_t>(*ins);
      ApplyCursorShape();
      return 0;
    }
    case 'T': {
      // Line ends of standard output and error: 0 or LF, 1 or CRLF.
      const int choice = number ? static_cast<int>(*number) : ChoiceIndex("LF|CRLF", value);
      // The order of the words in the choice list has to match kLineEndsLf and kLineEndsCrLf,
      // since the index is stored as it is. Testing before the cast keeps a number such as 256
      // from turning into 0.
      if (choice != kLineEndsLf && choice != kLineEndsCrLf) return bad();
      o.LineEnds = static_cast<std::uint8_t>(choice);
      return 0;
    }
    case 'U': return setByte(o.UpperCase);
    case 'V': return setByte(o.BatchEcho);
    // This switch reports no error: a list that begins with an unknown character leaves the flags
    // unchanged.
    case 'X': o.ExpansionFlags = ExpansionSwitch(o.ExpansionFlags, value); return 0;
    case 'Y': return setByte(o.SingleStep);
    default: return bad();
  }
}

}  // namespace

// Switches take effect from left to right and the first bad one stops the rest; those before it
// stay applied. As each is read against the current options, a change made by one is already in
// force for the next.
int CmdSetdos(int argc, char** argv) {
  if (argc < 2) return ShowSettings();
  for (int i = 1; i < argc && argv[i]; ++i)
    if (const int result = ApplySwitch(argv[i]); result != 0) return result;
  return 0;
}

}  // namespace kesh
