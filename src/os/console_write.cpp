// Console output: text written to the terminal is read as the terminal
// reads it (CR, LF, BS, tab, UTF-8, wide and combining characters, colour and
// cursor sequences) so the shadow of the screen stays right.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "os/console.h"
#include "os/console_shadow.h"
#include "os/terminal.h"
#include "text/utf8.h"

namespace kesh::os {
using namespace shadow;
namespace {

void LineFeed(Screen& s) {
  if (++s.row >= s.rows) {
    ScrollShadow(s, 0, 0, s.rows - 1, s.columns - 1, 1, s.attribute);
    s.row = s.rows - 1;
  }
}

void PutGlyph(Screen& s, std::string glyph) {
  if (s.column >= s.columns) {
    s.column = 0;
    LineFeed(s);
  }
  At(s, s.row, s.column) = Cell{std::move(glyph), s.attribute};
  ++s.column;
}

void ApplySgr(Screen& s, std::string_view params) {
  std::vector<int> values;
  int v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  values.push_back(any ? v : 0);
  auto ansiToIbm = [](int a) {
    for (int i = 0; i < 8; ++i)
      if (kIbmToAnsi[i] == a) return i;
    return 7;
  };
  for (int p : values) {
    std::uint8_t& a = s.attribute;
    if (p == 0)
      a = 7;
    else if (p == 1)
      a |= 0x08;
    else if (p == 22)
      a &= static_cast<std::uint8_t>(~0x08);
    else if (p == 5)
      a |= 0x80;
    else if (p == 25)
      a &= 0x7F;
    else if (p == 7)
      a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    else if (p >= 30 && p <= 37)
      a = static_cast<std::uint8_t>((a & 0xF8) | ansiToIbm(p - 30));
    else if (p == 39)
      a = static_cast<std::uint8_t>((a & 0xF8) | 7);
    else if (p >= 40 && p <= 47)
      a = static_cast<std::uint8_t>((a & 0x8F) | (ansiToIbm(p - 40) << 4));
    else if (p == 49)
      a &= 0x8F;
    else if (p >= 90 && p <= 97)
      a = static_cast<std::uint8_t>((a & 0xF0) | 0x08 | ansiToIbm(p - 90));
  }
}

void ApplyCsi(Screen& s, std::string_view params, char final) {
  const int n = CsiParameter(params, 0, 1);
  switch (final) {
    case 'm': ApplySgr(s, params); break;
    case 'H':
    case 'f':
      s.row = std::clamp(CsiParameter(params, 0, 1) - 1, 0, s.rows - 1);
      s.column = std::clamp(CsiParameter(params, 1, 1) - 1, 0, s.columns - 1);
      break;
    case 'A': s.row = std::max(0, s.row - n); break;
    case 'B': s.row = std::min(s.rows - 1, s.row + n); break;
    case 'C': s.column = std::min(s.columns - 1, s.column + n); break;
    case 'D': s.column = std::max(0, s.column - n); break;
    case 'G': s.column = std::clamp(n - 1, 0, s.columns - 1); break;
    case 'J': {
      const int mode = CsiParameter(params, 0, 0);
      const int from = mode == 0 ? s.row * s.columns + s.column : 0;
      const int to = mode == 1 ? s.row * s.columns + s.column + 1 : s.rows * s.columns;
      s.allBlank = false;
      for (int i = from; i < to; ++i) s.cells[static_cast<std::size_t>(i)] = Cell{" ", s.attribute};
      break;
    }
    case 'K': {
      const int mode = CsiParameter(params, 0, 0);
      const int from = mode == 0 ? s.column : 0, to = mode == 1 ? s.column + 1 : s.columns;
      for (int c = from; c < to; ++c) At(s, s.row, c) = Cell{" ", s.attribute};
      break;
    }
    default: break;
  }
}

constexpr std::size_t kIncomplete = std::string_view::npos;

// The escape sequence at text[i]: a control sequence is applied, an operating
// system command (a title) and any other escape skipped. Where the text goes
// on after it, or kIncomplete.
std::size_t ApplyEscape(Screen& s, std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return kIncomplete;
  const char kind = text[i + 1];
  if (kind == '[') {
    std::size_t j = i + 2;
    while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
    if (j >= text.size()) return kIncomplete;
    ApplyCsi(s, text.substr(i + 2, j - i - 2), text[j]);
    return j + 1;
  }
  if (kind == ']') {
    std::size_t j = i + 2;
    while (j < text.size() && text[j] != '\a' && !(text[j] == '\x1b' && j + 1 < text.size() && text[j + 1] == '\\'))
      ++j;
    if (j >= text.size()) return kIncomplete;
    return j + (text[j] == '\a' ? 1 : 2);
  }
  return i + 2;
}

// CR, LF, backspace and tab move the cursor; other control characters
// (the bell among them) show nothing.
void ApplyControl(Screen& s, unsigned char c) {
  if (c == '\r')
    s.column = 0;
  else if (c == '\n')
    LineFeed(s);
  else if (c == '\b' && s.column > 0)
    --s.column;
  else if (c == '\t')
    s.column = std::min(s.columns, (s.column / 8 + 1) * 8);
}

// The character at text[i] into the cells; where the text goes on after it,
// or kIncomplete when its UTF-8 sequence is cut off.
std::size_t PutCharacter(Screen& s, std::string_view text, std::size_t i) {
  const std::size_t len = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
  if (i + len > text.size()) return kIncomplete;
  std::size_t decoded = 1;
  const long cp = len > 1 ? DecodeUtf8(text, i, decoded) : -1;
  const int cells = cp < 0 ? 1 : CharacterCells(cp);
  if (cells == 0 && s.column > 0) {
    // A combining mark joins the character before it.
    At(s, s.row, s.column - 1).ch += std::string(text.substr(i, len));
  } else {
    if (cells == 2 && s.column == s.columns - 1) PutGlyph(s, " ");  // the terminal wraps a wide character whole
    PutGlyph(s, std::string(text.substr(i, len)));
    if (cells == 2) PutGlyph(s, "");
  }
  return i + len;
}

// Interprets text for the shadow; returns how many bytes were consumed (an
// incomplete sequence at the end is left for the next write).
std::size_t Interpret(Screen& s, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t next = i + 1;
    if (c == 0x1B)
      next = ApplyEscape(s, text, i);
    else if (c < 0x20 || c == 0x7F)
      ApplyControl(s, c);
    else
      next = PutCharacter(s, text, i);
    if (next == kIncomplete) return i;
    i = next;
  }
  return i;
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  Screen& s = Sized();
  std::string translated;
  if (s.cp437) {
    for (unsigned char c : text) {
      if (c >= 0x80)
        translated += Cp437Glyph(c);
      else
        translated += static_cast<char>(c);
    }
    text = translated;
  }
  std::string work = s.pending + std::string(text);
  const std::size_t used = Interpret(s, work);
  s.pending = work.substr(used);
  if (s.pending.size() > 64) s.pending.clear();  // never hold back runaway garbage
  TerminalWrite(text);
}

void NoteConsoleEcho(std::string_view text) {
  Screen& s = Sized();
  std::string work = s.pending + std::string(text);
  s.pending = work.substr(Interpret(s, work));
  if (s.pending.size() > 64) s.pending.clear();
}

}  // namespace kesh::os
