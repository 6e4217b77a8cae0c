// The viewer's screen and key loop. Line numbers are counted as the top moves
// line by line; after a jump whose line is not worth counting (End or a match
// far into a large file) the status line shows "?" for the line until Home.
#include "screen/list_view.h"

#include <algorithm>

#include "config/colours.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/format.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "os/console.h"
#include "os/keyboard.h"
#include "text/display_text.h"
#include "text/utf8.h"

namespace kesh {
namespace {

constexpr std::int64_t kCountLimit = 16 << 20;  // lines counted up to this far

}  // namespace

ListView::ListView(ListSession& session, os::Handle file, const std::string& name, bool isPipe)
    : session_(session), buffer_(session.buffer), lines_(session.buffer, rules_), name_(name), isPipe_(isPipe) {
  buffer_.Attach(file);
  if (const std::uint16_t fill = Options().ListColors; fill != 0) {
    const int rows = os::ScreenRows(), columns = os::ScreenColumns();
    for (int r = 0; r < rows; ++r)
      os::WriteCells(r, 0, std::string(static_cast<std::size_t>(columns), ' '), static_cast<std::uint8_t>(fill));
  }
  textColour_ = Options().ListColors ? static_cast<std::uint8_t>(Options().ListColors) : os::ReadCell(0, 0).attribute;
  statusColour_ = Options().ListStatBarColors ? static_cast<std::uint8_t>(Options().ListStatBarColors)
                                              : SwappedColours(textColour_);
  ApplyMode();
}

void ListView::ApplyMode() {
  rules_.strip = (session_.mode & kListStrip) != 0;
  rules_.hex = (session_.mode & kListHex) != 0;
  rules_.width = (session_.mode & kListWrap) ? std::max(os::ScreenColumns(), 1) : 511;
}

int ListView::TextRows() const { return std::max(os::ScreenRows() - 1, 1); }

namespace {

// text into row from column on: one cell per character, two for a wide one;
// with translate, bytes outside printable ASCII are code page 437 characters.
void PutText(ListView::Row& row, int column, std::string_view text, std::uint8_t attribute, bool translate = false) {
  for (std::size_t i = 0; i < text.size() && column < static_cast<int>(row.size());) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::string glyph;
    int cells = 1;
    if (translate && (byte < 0x20 || byte >= 0x7F)) {
      glyph = std::string(os::Cp437Glyph(byte));
      ++i;
    } else {
      std::size_t length = 1;
      cells = std::max(CharacterCells(DecodeUtf8(text, i, length)), 1);
      glyph = std::string(text.substr(i, length));
      i += length;
    }
    if (column + cells > static_cast<int>(row.size())) break;
    row[static_cast<std::size_t>(column++)] = {glyph, attribute};
    if (cells == 2) row[static_cast<std::size_t>(column++)] = {"", attribute};
  }
}

}  // namespace

ListView::Row ListView::StatusRow(std::string_view middle) const {
  const int columns = os::ScreenColumns();
  Row row(static_cast<std::size_t>(columns), os::Cell{" ", statusColour_});
  std::string shown = TerminalSafe(name_);
  const std::size_t slash = shown.find_last_of("\\/");
  if (slash != std::string::npos && !isPipe_) shown.erase(0, slash + 1);
  shown = PadRight(FirstCharacters(shown, 12), 12);
  const std::string bar = "\xb3";
  PutText(row, 0, " " + shown + " ", statusColour_);
  PutText(row, 14, bar + " F1 Help " + bar + " Commands: BFGHINPWX " + bar, statusColour_, true);
  const std::int64_t size = std::max<std::int64_t>(buffer_.Size(), 1);
  const auto percent = static_cast<int>(std::min<std::int64_t>((std::min(top_, size - 1) + 1) * 100 / size, 100));
  const std::string line = lineKnown_ ? Format("%Lu", static_cast<unsigned long>(topLine_)) : std::string("?");
  std::string right = Format("Col %-3d  Line %-9s%3d%%", left_, line, percent);
  if (!middle.empty()) right = std::string(middle);
  PutText(row, std::max(0, columns - 1 - static_cast<int>(right.size())), right, statusColour_);
  if (buffer_.Error() != 0) PutText(row, 0, Format("I/O error %d ", buffer_.Error()), statusColour_);
  return row;
}

void ListView::Show(const std::vector<Row>& rows) {
  os::UpdateRows(0, rows, whole_);
  whole_ = false;
  os::SetCursor(0, 0);
}

void ListView::DrawStatus(std::string_view middle) { Show({StatusRow(middle)}); }

// "WAIT" blinking in the middle of the status line while a long operation runs.
void ListView::ShowWait() {
  Row row = StatusRow();
  PutText(row, std::max(0, (os::ScreenColumns() - 4) / 2), "WAIT", static_cast<std::uint8_t>(statusColour_ | 0x80));
  Show({row});
}

// The display line at at, from leftColumn on; at moves to the next line.
ListView::Row ListView::TextRow(std::int64_t& at) {
  const int columns = os::ScreenColumns();
  Row row(static_cast<std::size_t>(columns), os::Cell{" ", textColour_});
  if (at >= buffer_.Size()) return row;
  if (rules_.hex) {
    PutText(row, 0, lines_.HexLine(at), textColour_);
    at = lines_.Next(at);
    return row;
  }
  CellText cells;
  const std::int64_t next = lines_.Next(at, &cells);
  at = next > at ? next : buffer_.Size();
  int used = 0;
  for (std::size_t i = static_cast<std::size_t>(left_); i < cells.size() && used < columns; ++i) {
    if (cells[i].empty() && used == 0) {
      ++used;  // the right half of a wide character cut at the left: a blank
      continue;
    }
    const bool wide = i + 1 < cells.size() && cells[i + 1].empty();
    if (wide && used + 2 > columns) break;
    row[static_cast<std::size_t>(used++)] = {cells[i], textColour_};
  }
  return row;
}

// One line up or down: the terminal scrolls the text rows, so the redraw that
// follows sends only the row that came in (and the status line).
void ListView::ScrollText(int lines) {
  if (!whole_ && (textColour_ & 0x70) == 0 && os::ScreenRows() > 2)
    os::ScrollRows(1, os::ScreenRows() - 1, lines, textColour_);
}

void ListView::Redraw() {
  buffer_.Refresh();
  if (top_ > buffer_.Size()) Home();
  ApplyMode();
  std::vector<Row> rows(1);
  std::int64_t at = top_;
  for (int r = 1; r <= TextRows() && r < os::ScreenRows(); ++r) rows.push_back(TextRow(at));
  rows[0] = StatusRow();  // after the text: reading it may have met an error
  Show(rows);
}

void ListView::Home() {
  top_ = 0;
  topLine_ = 0;
  lineKnown_ = true;
}

bool ListView::LineAfter(std::int64_t from, int count, std::int64_t& out) {
  std::int64_t at = from;
  for (int i = 0; i < count; ++i) {
    const std::int64_t next = lines_.Next(at);
    if (next >= buffer_.Size() || next <= at) return false;
    at = next;
  }
  out = at;
  return true;
}

bool ListView::Forward(int count) {
  std::int64_t target = 0;
  // Only while the screen does not already show the last line.
  if (!LineAfter(top_, TextRows(), target)) return false;
  LineAfter(top_, count, target);
  top_ = target;
  topLine_ += static_cast<unsigned long>(count);
  return true;
}

bool ListView::Back(int count) {
  if (top_ == 0) return false;
  for (int i = 0; i < count && top_ > 0; ++i) {
    top_ = lines_.Previous(top_);
    if (topLine_ > 0) --topLine_;
  }
  if (top_ == 0) Home();
  return true;
}

void ListView::End() {
  const std::int64_t size = buffer_.Size();
  std::int64_t last = size == 0 ? 0 : lines_.StartOf(size - 1);
  for (int i = 0; i < TextRows() - 1 && last > 0; ++i) last = lines_.Previous(last);
  MoveTo(last);
}

void ListView::MoveTo(std::int64_t offset) {
  if (offset == 0) return Home();
  if (lineKnown_ && offset >= top_ && offset - top_ <= kCountLimit) {
    for (std::int64_t at = top_; at < offset;) {
      const std::int64_t next = lines_.Next(at);
      if (next <= at) break;
      at = next;
      ++topLine_;
    }
  } else if (offset <= kCountLimit) {
    topLine_ = 0;
    for (std::int64_t at = 0; at < offset;) {
      const std::int64_t next = lines_.Next(at);
      if (next <= at) break;
      at = next;
      ++topLine_;
    }
    lineKnown_ = true;
  } else {
    lineKnown_ = false;
  }
  top_ = offset;
}

void ListView::SwitchMode(std::uint8_t bit) {
  session_.mode ^= bit;
  ApplyMode();
  if (bit == kListWrap) left_ = 0;
  if (bit == kListHex) {
    if (rules_.hex) {
      top_ -= top_ % 16;
      topLine_ = static_cast<unsigned long>(top_ / 16);
    } else {
      const std::int64_t start = lines_.StartOf(top_);
      lineKnown_ = false;
      MoveTo(start);
    }
  } else if (!rules_.hex) {
    const std::int64_t start = lines_.StartOf(top_);
    lineKnown_ = false;
    MoveTo(start);
  }
}

int ListView::ReadViewerKey() {
  os::EnterRawMode();
  for (;;) {
    const int key = os::ReadEditorKey();
    if (key == os::kKeyInterrupted) {
      BreakCheck();
      continue;
    }
    if (key == os::kKeyResizedEvent) {
      whole_ = true;
      Redraw();
      continue;
    }
    if (key == os::kKeyPasteEvent) {
      os::ReadPastedText();
      continue;
    }
    if (key == os::kKeyIgnored) continue;
    return key;
  }
}

// The keys that move the view; false beeps.
bool ListView::Move(int key) {
  const int page = std::max(TextRows() - 1, 1);
  const bool sideways = !(session_.mode & kListWrap) && !rules_.hex;
  switch (key) {
    case ' ':
    case keys::kPgDn: return Forward(page);
    case keys::kPgUp: return Back(page);
    case keys::kDown:
      if (!Forward(1)) return false;
      ScrollText(1);
      return true;
    case keys::kUp:
      if (!Back(1)) return false;
      ScrollText(-1);
      return true;
    case keys::kHome: Home(); return true;
    case keys::kEnd:
      ShowWait();
      End();
      return true;
    case keys::kLeft:
    case keys::kCtrlLeft:
      if (!sideways || left_ == 0) return false;
      left_ = std::max(0, left_ - (key == keys::kLeft ? 8 : 40));
      return true;
    case keys::kRight:
    case keys::kCtrlRight:
      if (!sideways || left_ >= 512) return false;
      left_ = std::min(512, left_ + (key == keys::kRight ? 8 : 40));
      return true;
    default: return false;
  }
}

// The keys whose popup or text covers the screen (the next redraw sends every
// cell); false beeps.
bool ListView::Covering(int key) {
  bool ok = true;
  switch (key) {
    case 'F': ok = Find(true); break;
    case 'G': GoTo(); break;
    case 'I': ok = Information(); break;
    case keys::kF1: ok = Help(); break;
    case 'P': ok = PrintFile(); break;
    default: return false;
  }
  whole_ = true;
  return ok;
}

ViewEnd ListView::Run() {
  Home();
  if (session_.startAt > 0 && session_.startAt < buffer_.Size()) MoveTo(session_.startAt);
  Redraw();
  for (;;) {
    int key = ReadViewerKey();
    if (key < 0) return ViewEnd::NextFile;  // the terminal went away
    // The file may have grown or shrunk while the key was awaited: End, PgDn
    // and the search go by its present size.
    buffer_.Refresh();
    if (top_ > buffer_.Size()) Home();
    if (key < 256) key = (key >= 'a' && key <= 'z') ? key - 32 : key;
    key = MapKey(key, keys::kListViewer) & ~keys::kNormalBit;
    bool ok = true;
    switch (key) {
      case keys::kEsc: return ViewEnd::NextFile;
      case 'B':
        if (!session_.first) return ViewEnd::PreviousFile;
        ok = false;
        break;
      case 'N': ok = Find(false); break;
      case 'H': SwitchMode(kListStrip); break;
      case 'W': SwitchMode(kListWrap); break;
      case 'X': SwitchMode(kListHex); break;
      case 'F':
      case 'G':
      case 'I':
      case 'P':
      case keys::kF1: ok = Covering(key); break;
      default: ok = Move(key);
    }
    if (!ok) ErrorBeep();
    Redraw();
  }
}

ViewEnd ViewFile(ListSession& session, os::Handle file, const std::string& name, bool isPipe) {
  ListView view(session, file, name, isPipe);
  return view.Run();
}

}  // namespace kesh
