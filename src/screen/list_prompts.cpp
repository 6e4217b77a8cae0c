// The viewer's keys that ask something in a popup: find, go to, information
// and print.
#include <algorithm>
#include <cstdlib>

#include "core/breaks.h"
#include "core/format.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "expand/dates.h"
#include "os/clock.h"
#include "os/console.h"
#include "os/files.h"
#include "screen/box_drawing.h"
#include "screen/list_view.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxSearch = 64;

// Asks at row 3 of a popup; nothing when the answer is empty or cancelled.
std::string Ask(int left, int right, std::string_view title, std::string_view prompt, std::size_t max,
                std::uint8_t colour) {
  DrawPopupFrame(2, left, 4, right, title, colour);
  os::WriteCells(3, left + 2, prompt, colour);
  os::SetCursor(3, left + 2 + static_cast<int>(prompt.size()));
  std::string answer;
  // Breaks are held while the line is edited and armed again after it. Raw mode is then entered
  // anew, so the viewer goes on reading single keys whatever mode the editor left.
  HoldBreak();
  const int got = EditLine(answer, max, kEditNoLineEnd | kEditNoColor);
  ArmBreak();
  os::EnterRawMode();
  return got > 0 ? answer : std::string();
}

}  // namespace

int ListWaitKey() {
  os::EnterRawMode();
  for (;;) {
    const int key = os::ReadKey();
    // Codes -2 and -3 do not count as a key and the wait goes on; other negative values are
    // returned.
    if (key != -2 && key != -3) return key;
  }
}

// Never waits: it reads only keys already queued. Those in front of Esc are used up and lost.
bool ListView::EscPressed() {
  while (os::KeyWaiting()) {
    if (os::ReadKey() == keys::kEsc) return true;
  }
  return false;
}

// F asks for a text, N repeats the last one. The prepared search lives in the session, so N also
// works in the next file. False makes Run() beep; a search without a match beeps here and returns
// true.
bool ListView::Find(bool ask) {
  if (ask) {
    bool hex = false;
    if (rules_.hex) {
      DrawPopupFrame(2, 1, 4, 75, " Find Text ", statusColour_);
      os::WriteCells(3, 3, "Hex search (Y/N)? ", statusColour_);
      os::SetCursor(3, 21);
      hex = UpperAscii(static_cast<char>(ListWaitKey() & 0xFF)) == 'Y';
    }
    const std::string text = Ask(1, 75, " Find Text ", "Find: ", kMaxSearch, statusColour_);
    if (text.empty()) return true;
    // A text that cannot be prepared clears searchReady, so N is refused until a later one
    // succeeds.
    session_.searchReady = session_.search.Prepare(text, hex ? kSearchHex : 0) == 0;
    session_.searchText = text;
    if (!session_.searchReady) return false;
  } else if (!session_.searchReady) {
    return false;
  }
  ShowWait();
  // The search starts below the top line; otherwise N would find the match it has just moved to
  // again.
  std::int64_t pos = lines_.Next(top_);
  std::optional<std::int64_t> found;
  for (int step = 0; pos < buffer_.Size(); ++step) {
    BreakCheck();
    // Keys are polled at every 16th window. Esc leaves top_ as it was.
    if ((step & 15) == 0 && EscPressed()) return true;
    const std::string_view window = buffer_.WindowAt(pos);
    if (window.empty()) break;
    if (const auto match = session_.search.Find(window, 0)) {
      found = pos + static_cast<std::int64_t>(match->offset);
      break;
    }
    if (pos + static_cast<std::int64_t>(window.size()) >= buffer_.Size()) break;
    // The tail from keep on is searched again with the next window, for a match that crosses the
    // border: 65500 of 65520 repeats the last 20 bytes. A keep of 0 would read the same window
    // forever, so then the whole window is passed.
    std::size_t keep = session_.search.KeepFrom(window);
    if (keep == 0) keep = window.size();
    pos += static_cast<std::int64_t>(keep);
  }
  if (!found) {
    DrawStatus("Not found--press a key to continue ");
    ErrorBeep();
    ListWaitKey();
    return true;
  }
  MoveTo(lines_.StartOf(*found));
  return true;
}

void ListView::GoTo() {
  const std::string text =
      Ask(5, 32, " Goto Line / Offset ", rules_.hex ? "Hex Offset: " : "Line: ", 10, statusColour_);
  if (text.empty()) return;
  char* end = nullptr;
  if (rules_.hex) {
    const long long offset = std::strtoll(text.c_str(), &end, 16);
    if (end == text.c_str() || offset < 0) return;
    // An offset past the end means the last byte. Entering 1A5 gives 421, so the row starts at 416
    // and has number 26.
    const std::int64_t row = std::min<std::int64_t>(offset, std::max<std::int64_t>(buffer_.Size() - 1, 0));
    top_ = row - row % 16;
    topLine_ = static_cast<unsigned long>(top_ / 16);
    return;
  }
  const long long line = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return;
  ShowWait();
  // A negative number goes that many lines back from the present top; the cap makes it fit
  // Back()'s int.
  if (line < 0) {
    Back(static_cast<int>(std::min<long long>(-line, 1 << 30)));
    return;
  }
  Home();
  for (long long i = 0; i < line; ++i) {
    if ((i & 4095) == 0) BreakCheck();
    const std::int64_t next = lines_.Next(top_);
    if (next >= buffer_.Size() || next <= top_) break;
    top_ = next;
    ++topLine_;
  }
}

bool ListView::PrintFile() {
  DrawPopupFrame(2, 1, 4, 36, " Print ", statusColour_);
  os::WriteCells(3, 3, "Print File or Page (F/P)? ", statusColour_);
  os::SetCursor(3, 29);
  const char answer = UpperAscii(static_cast<char>(ListWaitKey() & 0xFF));
  if (answer != 'F' && answer != 'P') return true;
  DrawStatus("Printing--press ESC to quit ");
  os::Handle raw = -1;
  if (os::OpenFile("PRN", os::OpenMode::Write, raw) != 0) return false;
  const os::OwnedHandle printer(raw);
  // Paper gets text lines of up to 511 cells even when the screen wraps or shows hexadecimal; only
  // the strip setting carries over. ListLines keeps a reference to these rules, so they must
  // outlive it.
  const LineRules plain{511, rules_.strip, false};
  ListLines lines(buffer_, plain);
  std::int64_t at = answer == 'F' ? 0 : top_;
  const os::DateTime now = os::Now();
  std::string out = Format("%s   %s  %02u%c%02u\n\n", name_, FormatShortDate(now.month, now.day, now.year), now.hour,
                           Country().timeSeparator, now.minute);
  for (int count = 0; at < buffer_.Size(); ++count) {
    if (answer == 'P' && count >= TextRows()) break;
    if (EscPressed()) break;
    const std::int64_t next = lines.Next(at);
    std::string line;
    // Copies the bytes themselves, not the screen glyphs, up to the line end; one line feed is
    // then added whatever ended the line in the file.
    for (std::int64_t p = at; p < next; ++p) {
      const int c = buffer_.At(p);
      if (c == '\n' || c == '\r') break;
      line += static_cast<char>(rules_.strip ? (c & 0x7F) : c);
    }
    out += line + "\n";
    // A line that does not advance jumps to the file size, which ends the loop.
    at = next > at ? next : buffer_.Size();
    // Writes in pieces of about 32 KB, and also at the end of the file or page. With 24 text rows
    // the line with count 23 triggers the write, because the next pass leaves the loop before
    // reaching it.
    if (out.size() >= 32768 || at >= buffer_.Size() || (answer == 'P' && count + 1 >= TextRows())) {
      std::size_t written = 0;
      if (os::WriteHandle(printer.Get(), out.data(), out.size(), written) != 0 || written != out.size()) break;
      out.clear();
    }
  }
  return true;
}

}  // namespace kesh
