// One directive line: a section header, or "Name = value" checked and stored
// by the kind of its directive.
#include <algorithm>

#include "config/colours.h"
#include "config/directives.h"
#include "config/host_files.h"
#include "config/ini.h"
#include "text/ascii.h"
#include "editor/editor.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxPathValue = 259;

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// "[name]" with trailing blanks, tabs and "]" dropped: the negated section bit.
int SectionResult(std::string_view header) {
  while (!header.empty() && (IsBlank(header.back()) || header.back() == ']')) header.remove_suffix(1);
  if (EqualNoCase(header, "Primary")) return -static_cast<int>(kPrimarySection);
  if (EqualNoCase(header, "Secondary")) return -static_cast<int>(kSecondarySection);
  return -static_cast<int>(kOtherSection);
}

// The value after the name: past blanks, tabs and "=", up to the first of
// stops (or the end).
std::string_view ValueOf(std::string_view rest, std::string_view stops) {
  while (!rest.empty() && (IsBlank(rest.front()) || rest.front() == '=')) rest.remove_prefix(1);
  return rest.substr(0, rest.find_first_of(stops));
}

// The path check of a path directive; see kPathNoTest and kPathIsFile.
bool PathAcceptable(std::string_view value, std::uint16_t check) {
  if (value.size() > kMaxPathValue) return false;
  if (check & kPathNoTest) return true;
  std::string_view directory = value;
  if (check & kPathIsFile) {
    const std::size_t slash = value.find_last_of("\\/:");
    if (slash == std::string_view::npos) return true;
    directory = value.substr(0, slash + 1);
  }
  // Trailing separators do not count, but a root stays a root.
  while (directory.size() > 1 && (directory.back() == '\\' || directory.back() == '/') &&
         !(directory.size() == 3 && directory[1] == ':'))
    directory.remove_suffix(1);
  return !directory.empty() && IsExistingDirectory(directory);
}

// The colour value of a colour directive: border * 256 + attribute, or -1.
int ColourValue(std::string_view value) {
  int foreground = kNoColour, background = kNoColour;
  ParseColours(value, foreground, background);
  if (foreground == kNoColour || background == kNoColour || foreground == background) return -1;
  const int border = BorderColourOf(value);
  if (border > 7) return -1;
  return (border << 8) | (((background << 4) | foreground) & 0xFF);
}

// "%d" / "%u" of a value made of digits and "-" only.
bool ReadNumber(std::string_view value, long& number) {
  for (char c : value)
    if (!(c >= '0' && c <= '9') && c != '-') return false;
  bool negative = false;
  if (!value.empty() && value.front() == '-') {
    negative = true;
    value.remove_prefix(1);
  }
  long magnitude = 0;
  std::size_t digits = 0;
  for (; digits < value.size() && value[digits] != '-'; ++digits) {
    magnitude = magnitude * 10 + (value[digits] - '0');
    if (magnitude > 65535) return false;
  }
  if (digits == 0) return false;
  // An unsigned setting reads its number as "%u" does: a sign is taken and a
  // negative number wraps ("Debug=-1" sets every bit). A range still holds,
  // as it is checked on the number before it wraps.
  number = negative ? -magnitude : magnitude;
  return true;
}

int Reject(std::string& message, const char* text) {
  message = text;
  return 1;
}

int ApplyKey(const Directive& directive, std::string_view value, SessionOptions& options, std::string& message) {
  const int key = ParseKeyName(value);
  if (key < 0) return Reject(message, "Invalid key substitution for");
  const auto mapValue = static_cast<std::uint16_t>(directive.value);
  for (std::size_t i = 0; i < KeyMapSize(options); ++i) {
    if (KeyMapKey(options, i) == key && (KeyMapValue(options, i) & kKeyContextMask) == (mapValue & kKeyContextMask)) {
      SetKeyMapValue(options, i, mapValue);
      return 0;
    }
  }
  if (!AppendKeyMapEntry(options, static_cast<std::uint16_t>(key), mapValue))
    return Reject(message, "Keystroke substitution table full");
  return 0;
}

int ApplyValue(const Directive& d, std::string_view value, SessionOptions& options, std::string& message) {
  switch (d.kind) {
    case DirectiveKind::Character: {
      char c = value.front();
      if (value.size() > 1) {
        const int key = ParseKeyName(value);
        if (key < 0) return Reject(message, "Invalid character value for");
        c = static_cast<char>(key & 0xFF);
      }
      options.*d.ch = c;
      return 0;
    }
    case DirectiveKind::Signed:
    case DirectiveKind::Unsigned: {
      const bool isSigned = d.kind == DirectiveKind::Signed;
      long number = 0;
      if (!ReadNumber(value, number) || (d.HasRange() && (number < d.low || number > d.high)))
        return Reject(message, "Invalid numeric value for");
      if (isSigned)
        options.*d.i16 = static_cast<std::int16_t>(number);
      else
        options.*d.u16 = static_cast<std::uint16_t>(number);
      return 0;
    }
    case DirectiveKind::Choice: {
      const int index = ChoiceIndex(d.choices, value);
      if (index < 0) return Reject(message, "Invalid choice value for");
      options.*d.u8 = static_cast<std::uint8_t>(index);
      return 0;
    }
    case DirectiveKind::Colour: {
      const int colour = ColourValue(value);
      if (colour < 0) return Reject(message, "Invalid color for");
      options.*d.u16 = static_cast<std::uint16_t>(colour);
      return 0;
    }
    case DirectiveKind::Key: return ApplyKey(d, value, options, message);
    case DirectiveKind::Text:
      if (StoreString(options, d.i16, value) != 0) return Reject(message, "String area overflow");
      return 0;
    case DirectiveKind::Path:
      if (!PathAcceptable(value, d.check)) return Reject(message, "Invalid path or file name for");
      if (StoreString(options, d.i16, value, d.check & kPathReserveMask) != 0)
        return Reject(message, "String area overflow");
      return 0;
    case DirectiveKind::Clear: ClearKeyMap(options); return 0;
  }
  return 0;
}

}  // namespace

std::string_view DirectiveName(std::string_view line) {
  line = SkipBlanks(line);
  return line.substr(0, line.find_first_of(" \t;="));
}

int ApplyDirective(std::string_view line, SessionOptions& options, unsigned skipSections, std::string& message) {
  // The line is a C string: a NUL byte ends it.
  line = line.substr(0, std::min(line.find('\0'), line.size()));
  const std::string_view text = SkipBlanks(line);
  if (!text.empty() && text.front() == '[') return SectionResult(text.substr(1));
  if (skipSections != 0) return 0;

  const std::string_view name = DirectiveName(text);
  if (name.empty()) return 0;
  const Directive* directive = FindDirective(name);
  if (!directive) return Reject(message, "Invalid item name");
  if (directive->kind == DirectiveKind::Clear) return ApplyValue(*directive, {}, options, message);

  const std::string_view rest = text.substr(name.size());
  if (!rest.empty() && rest.front() == ';') return 0;
  const std::string_view stops = directive->kind == DirectiveKind::Text     ? std::string_view("\t")
                                 : directive->kind == DirectiveKind::Colour ? std::string_view(";")
                                                                            : std::string_view(" \t;");
  const std::string_view value = ValueOf(rest, stops);
  if (value.empty()) return 0;
  return ApplyValue(*directive, value, options, message);
}

}  // namespace kesh
