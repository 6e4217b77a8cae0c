/*
 * Writes text through the pager one screen line at a time, and hands out standard input line by
 * line. Both the line counter and the writer get their wrapping from NextColumn, so they must
 * break at the same places. InputLines reads the keyboard through ReadLine and other input through
 * a block buffer that Fill extends and Next consumes; the destructor then moves a file back to the
 * end of what was used.
 */
#include "filecmds/paged_lines.h"

#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxInputLine = 511;
constexpr std::size_t kInputBlock = 65536;
constexpr char kCtrlZ = '\x1a';

// UTF-8 marks the later bytes of a character with the top bits 10: 0xA9 & 0xC0 is 0x80.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Advances column over one character; a multi-byte character takes one cell.
int NextColumn(char c, int column) {
  // A tab at column 5 leads to 8, and one at column 8 to 16.
  if (c == '\t') return (column / 8 + 1) * 8;
  if (IsContinuationByte(c)) return column;
  return column + 1;
}

}  // namespace

int ScreenLinesOf(std::string_view text, int columns) {
  if (columns <= 0) return 1;
  int lines = 1, column = 0;
  for (char c : text) {
    const int next = NextColumn(c, column);
    // With 80 columns, 80 characters still make one line and the 81st starts the second. A
    // continuation byte never wraps, which keeps a character in one piece.
    if (next > columns && !IsContinuationByte(c)) {
      ++lines;
      column = NextColumn(c, 0);
    } else {
      column = next;
    }
  }
  return lines;
}

void WritePagedLine(std::string_view text) { WritePagedLine(text, os::IsConsole(os::kStdOut)); }

void WritePagedLine(std::string_view text, bool toScreen) {
  if (!toScreen) {
    PutString(text);
    NewLinePaged();
    return;
  }
  // Each screen line is written on its own, so a pause comes where the page
  // is full and not only after the whole line.
  const int columns = os::ScreenColumns();
  int column = 0;
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int next = NextColumn(text[i], column);
    if (next > columns && !IsContinuationByte(text[i])) {
      PutString(text.substr(pieceStart, i - pieceStart));
      PageLine();
      pieceStart = i;
      column = NextColumn(text[i], 0);
    } else {
      column = next;
    }
  }
  PutString(text.substr(pieceStart));
  NewLinePaged();
}

InputLines::InputLines() : console_(os::IsConsole(os::kStdIn)) {
  // Seeking by 0 from the current position only asks where the file stands. For other input start_
  // stays -1 and the destructor does nothing.
  if (!console_ && os::KindOf(os::kStdIn) == os::HandleKind::File) os::SeekHandle(os::kStdIn, 0, 1, start_);
}

InputLines::~InputLines() {
  // A file on standard input is left just after what was used, as the line
  // reader leaves it, so the shell's own reading of it goes on from there.
  if (start_ >= 0) {
    std::int64_t ignored = 0;
    os::SeekHandle(os::kStdIn, start_ + consumed_, 0, ignored);
  }
}

// Drops the used front and appends a block, which invalidates views into buffer_; Next therefore
// takes rest anew after each call.
bool InputLines::Fill() {
  if (at_ > 0) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kInputBlock);
  std::size_t got = 0;
  const int rc = os::ReadHandle(os::kStdIn, buffer_.data() + old, kInputBlock, got);
  buffer_.resize(old + got);
  if (rc == os::kErrorInterrupted) BreakCheck();
  return rc == 0 && got > 0;
}

bool InputLines::Next(std::string& line) {
  line.clear();
  if (ended_) return false;
  if (console_) {
    if (ReadLine(os::kStdIn, line, kMaxInputLine, false) <= 0) return false;
    const std::size_t stop = line.find(kCtrlZ);
    if (stop == std::string::npos) return true;
    ended_ = true;
    line.resize(stop);
    return stop > 0;
  }
  for (;;) {
    const std::string_view rest = std::string_view(buffer_).substr(at_);
    const std::size_t end = rest.find_first_of(std::string_view("\n\x1a", 2));
    const bool haveEnd = end != std::string_view::npos;
    // More is read only while no end is in sight and the text could still fit in one line.
    if (!haveEnd && rest.size() <= kMaxInputLine && Fill()) continue;
    if (!haveEnd && rest.empty()) {
      ended_ = true;
      return false;
    }
    std::size_t length = haveEnd ? end : rest.size();
    std::size_t used = length;
    if (length > kMaxInputLine) {
      // A line of 600 characters comes out as 511 and then 89.
      length = used = kMaxInputLine;
    } else if (haveEnd && rest[end] == kCtrlZ) {
      // The Ctrl+Z is not added to used, so the file is left standing on it.
      ended_ = true;
      if (length == 0) return false;
    } else if (haveEnd) {
      ++used;  // the line feed
    }
    line.assign(rest.substr(0, length));
    if (!line.empty() && line.back() == '\r' && length < kMaxInputLine) line.pop_back();
    at_ += used;
    consumed_ += static_cast<std::int64_t>(used);
    return true;
  }
}

}  // namespace kesh
