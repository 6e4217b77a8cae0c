// The directive table, in lookup order: the settings first, then the key
// directives with the key-map value each one stores.
#include "config/directives.h"

#include <array>

#include "text/ascii.h"

namespace kesh {
namespace {

using O = SessionOptions;
using K = DirectiveKind;

// Builds, at compile time, a constant table that ties each directive name to its kind, default,
// limits and the options field it sets. The small builders start from Make and add the one member
// pointer their kind needs, and a static_assert checks that pairing. The table holds pointers to
// members, not values, so it serves any SessionOptions object: SetDefaults walks it and writes
// through the pointer chosen by kind. Name and choice-word lookups are linear and ignore case.
constexpr Directive Make(std::string_view name, K kind, int value = 0, int low = 0, int high = -1) {
  Directive d;
  d.name = name;
  d.kind = kind;
  d.value = value;
  d.low = low;
  d.high = high;
  return d;
}

// The default is an index into choices, counted from 0 as in ChoiceIndex: AmPm's 2 is "No".
// Reordering the words therefore changes what a default means. BrightBG's 2 lies outside "No|Yes",
// so neither word yields it, and ApplyBrightBG returns early for it.
constexpr Directive Choice(std::string_view name, std::uint8_t O::*field, int value, std::string_view choices) {
  Directive d = Make(name, K::Choice, value);
  d.choices = choices;
  d.u8 = field;
  return d;
}
// Left out, the limits are 0 and -1, for which HasRange() is false: Debug has no range.
// SetDefaults narrows the default to 16 bits without a check, so it must fit.
constexpr Directive Unsigned(std::string_view name, std::uint16_t O::*field, int value, int low = 0, int high = -1) {
  Directive d = Make(name, K::Unsigned, value, low, high);
  d.u16 = field;
  return d;
}
constexpr Directive Signed(std::string_view name, std::int16_t O::*field, int value, int low, int high) {
  Directive d = Make(name, K::Signed, value, low, high);
  d.i16 = field;
  return d;
}
// For StdColors the default 0 means no colours chosen: CLS then sends no colour sequence.
constexpr Directive Colour(std::string_view name, std::uint16_t O::*field) {
  Directive d = Make(name, K::Colour, 0);
  d.u16 = field;
  return d;
}
constexpr Directive Character(std::string_view name, char O::*field, char value) {
  Directive d = Make(name, K::Character, value);
  d.ch = field;
  return d;
}
// The field holds an offset, not the text itself, so its default is kNotSet. SetDefaults stores
// kNotSet directly and does not read value.
constexpr Directive Text(std::string_view name, std::int16_t O::*field) {
  Directive d = Make(name, K::Text, kNotSet);
  d.i16 = field;
  return d;
}
constexpr Directive Path(std::string_view name, std::int16_t O::*field, std::uint16_t check) {
  Directive d = Make(name, K::Path, kNotSet);
  d.check = check;
  d.i16 = field;
  return d;
}
// Sets no member pointer. SetDefaults skips key entries and copies the key map from a fresh
// SessionOptions, so changing a value here leaves that map as it is.
constexpr Directive Key(std::string_view name, int value) { return Make(name, K::Key, value); }

// 260 fits in the low 12 bits, so the flag stays intact: 0x4000 | 0x104 is 0x4104.
constexpr std::uint16_t kLogPath = kPathNoTest | 260;

// FindDirective returns the first match, so a repeated name would hide the later entry. More
// entries than kDirectiveCount fail to compile; fewer leave nameless Clear entries at the end,
// which the check below accepts.
constexpr std::array<Directive, kDirectiveCount> kTable = {{
    Choice("AmPm", &O::AmPm, 2, "Auto|Yes|No"),
    Choice("BatchEcho", &O::BatchEcho, 1, "No|Yes"),
    Unsigned("BeepFreq", &O::BeepFreq, 440, 0, 20000),
    Unsigned("BeepLength", &O::BeepLength, 2, 0, 54),
    Make("ClearKeyMap", K::Clear),
    Text("ColorDir", &O::ColorDir),
    Unsigned("Debug", &O::Debug, 0),
    Unsigned("DescriptionMax", &O::DescriptionMax, 512, 20, 512),
    Text("DescriptionName", &O::DescriptionName),
    Choice("Descriptions", &O::Descriptions, 1, "No|Yes"),
    Unsigned("DirHistory", &O::DirHistory, 256, 256, 8192),
    Choice("ExecWait", &O::ExecWait, 0, "No|Yes"),
    Unsigned("EvalMax", &O::EvalMax, 8, 0, 8),
    Unsigned("EvalMin", &O::EvalMin, 0, 0, 8),
    Unsigned("HistMin", &O::HistMin, 0, 0, 1024),
    Unsigned("History", &O::History, 1024, 256, 8192),
    Choice("HistCopy", &O::HistCopy, 0, "No|Yes"),
    Path("HistLogName", &O::HistLogName, kLogPath),
    Choice("HistLogOn", &O::HistLogOn, 0, "No|Yes"),
    Path("HistoryFile", &O::HistoryFile, kLogPath),
    Unsigned("HistWinHeight", &O::HistWinHeight, 12, 0, 2048),
    Unsigned("HistWinTop", &O::HistWinTop, 1, 0, 2048),
    Choice("INIQuery", &O::INIQuery, 0, "No|Yes"),
    Colour("InputColors", &O::InputColors),
    Colour("ListColors", &O::ListColors),
    Path("LogName", &O::LogName, kLogPath),
    Choice("LogOn", &O::LogOn, 0, "No|Yes"),
    Text("NextINIFile", &O::NextINIFile),
    Choice("NoClobber", &O::NoClobber, 0, "No|Yes"),
    Unsigned("ScreenRows", &O::ScreenRows, 0, 0, 2048),
    Colour("SelectColors", &O::SelectColors),
    Colour("StdColors", &O::StdColors),
    Character("", &O::SwitchChar, '/'),
    Choice("UpperCase", &O::UpperCase, 0, "No|Yes"),
    Character("CommandSep", &O::CommandSep, '&'),
    Character("EscapeChar", &O::EscapeChar, '^'),
    Choice("LocalAliases", &O::LocalAliases, 0, "No|Yes"),
    Choice("LocalDirHistory", &O::LocalDirHistory, 0, "No|Yes"),
    Choice("LocalHistory", &O::LocalHistory, 0, "No|Yes"),
    Character("ParameterChar", &O::ParameterChar, '$'),
    Text("HelpBook", &O::HelpBook),
    Path("SwapFilePath", &O::SwapFilePath, kLogPath),
    Path("KStartPath", &O::KStartPath, 0),
    Signed("CursorIns", &O::CursorIns, 100, -1, 100),
    Signed("CursorOver", &O::CursorOver, 15, -1, 100),
    Choice("EditMode", &O::EditMode, 0, "Overstrike|Insert"),
    Colour("HistWinColors", &O::HistWinColors),
    Unsigned("HistWinLeft", &O::HistWinLeft, 40, 0, 2048),
    Unsigned("HistWinWidth", &O::HistWinWidth, 36, 0, 2048),
    Text("Printer", &O::Printer),
    Unsigned("ScreenColumns", &O::ScreenColumns, 0, 0, 2048),
    Unsigned("WindowHeight", &O::WindowHeight, 0, 0, 4096),
    Choice("WindowState", &O::WindowState, 0, "Standard|Maximize|Minimize|Custom"),
    Unsigned("WindowWidth", &O::WindowWidth, 0, 0, 4096),
    Unsigned("WindowX", &O::WindowX, 0, 0, 2048),
    Unsigned("WindowY", &O::WindowY, 0, 0, 2048),
    Choice("BrightBG", &O::BrightBG, 2, "No|Yes"),
    Choice("LineInput", &O::LineInput, 0, "No|Yes"),
    Colour("ListStatBarColors", &O::ListStatBarColors),
    Choice("PauseOnError", &O::PauseOnError, 1, "No|Yes"),
    Colour("SelectStatBarColors", &O::SelectStatBarColors),
    Text(" ", &O::LoadedIniFile),
    Choice("LineEnds", &O::LineEnds, kLineEndsLf, "LF|CRLF"),

    Key("AddFile", 0x0544),
    Key("Backspace", 0x0208),
    Key("BeginLine", 0x0347),
    Key("CommandEscape", 0x04FF),
    Key("Del", 0x0353),
    Key("DelHistory", 0x0404),
    Key("DelToBeginning", 0x0377),
    Key("DelToEnd", 0x0375),
    Key("DelWordLeft", 0x020C),
    Key("DelWordRight", 0x0212),
    Key("Down", 0x0350),
    Key("EndHistory", 0x0405),
    Key("EndLine", 0x034F),
    Key("EraseLine", 0x021B),
    Key("ExecLine", 0x020D),
    Key("Help", 0x053B),
    Key("HistWinBegin", 0x0984),
    Key("HistWinDel", 0x0804),
    Key("HistWinEdit", 0x080A),
    Key("HistWinEnd", 0x0976),
    Key("HistWinExec", 0x080D),
    Key("Ins", 0x0352),
    Key("Left", 0x034B),
    Key("LineToEnd", 0x040A),
    Key("ListExit", 0x101B),
    Key("ListFind", 0x1046),
    Key("ListHex", 0x1058),
    Key("ListHighBit", 0x1048),
    Key("ListInfo", 0x1049),
    Key("ListNext", 0x104E),
    Key("ListPrint", 0x1050),
    Key("ListWrap", 0x1057),
    Key("NextFile", 0x0543),
    Key("NormalEditKey", 0x8400),
    Key("NormalHWinKey", 0x8800),
    Key("NormalKey", 0x8200),
    Key("NormalListKey", 0x9000),
    Key("PopFile", 0x0541),
    Key("PrevFile", 0x0542),
    Key("Right", 0x034D),
    Key("SaveHistory", 0x040B),
    Key("Up", 0x0348),
    Key("WordLeft", 0x0373),
    Key("WordRight", 0x0374),
    Key("DirWinOpen", 0x0584),
    Key("HistWinOpen", 0x0549),
    Key("NextHistory", 0x0550),
    Key("PrevHistory", 0x0548),
}};

// SetDefaults writes through the member pointer without testing it, so a null one has to stop the
// build here. Only the presence of the pointer and of choice words is checked, not defaults or
// ranges.
constexpr bool EveryFieldMatchesItsKind() {
  for (const Directive& d : kTable) {
    const bool ok = [&] {
      switch (d.kind) {
        case K::Character: return d.ch != nullptr;
        case K::Signed:
        case K::Text:
        case K::Path: return d.i16 != nullptr;
        case K::Unsigned:
        case K::Colour: return d.u16 != nullptr;
        case K::Choice: return d.u8 != nullptr && !d.choices.empty();
        case K::Key:
        case K::Clear: return true;
      }
      // Reached by a kind without a case above, so a table entry of a new kind fails the build
      // until it is handled here.
      return false;
    }();
    if (!ok) return false;
  }
  return true;
}
static_assert(EveryFieldMatchesItsKind(), "each directive names a field of its kind");

}  // namespace

std::span<const Directive> DirectiveTable() { return kTable; }

const Directive* FindDirective(std::string_view name) {
  // SwitchChar's entry has an empty name, which an empty argument would otherwise match.
  if (name.empty()) return nullptr;
  for (const Directive& d : kTable)
    if (EqualNoCase(d.name, name)) return &d;
  return nullptr;
}

int ChoiceIndex(std::string_view choices, std::string_view word) {
  int index = 0;
  while (true) {
    const std::size_t bar = choices.find('|');
    // Compared before the test for npos, so that the last word, with no bar after it, is tried
    // too. For "yes" in "No|Yes", "No" fails, three characters are dropped, index becomes 1 and
    // "Yes" matches.
    if (EqualNoCase(choices.substr(0, bar), word)) return index;
    // Without this exit npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (bar == std::string_view::npos) return -1;
    choices.remove_prefix(bar + 1);
    ++index;
  }
}

}  // namespace kesh
