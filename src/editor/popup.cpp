// The popup list window: placement, frame, scroll bar, keys and the screen
// cells it covers, which it puts back when it closes (also on a break).
#include "editor/popup.h"

#include <algorithm>
#include <string>

#include "config/colours.h"
#include "config/options.h"
#include "core/breaks.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "os/console.h"
#include "os/keyboard.h"
#include "screen/box_drawing.h"
#include "text/utf8.h"

namespace kesh {
namespace {

constexpr char kArrowUp = 0x18, kArrowDown = 0x19, kTrack = static_cast<char>(0xB0), kThumb = static_cast<char>(0xDB);

// With the option at 0, the colours under the cursor are taken with their two halves exchanged:
// 0x07 becomes 0x70. It must therefore run before the window is drawn.
std::uint8_t WindowColour() {
  if (const unsigned colours = Options().HistWinColors; colours != 0) return static_cast<std::uint8_t>(colours);
  int row = 0, column = 0;
  os::GetCursor(row, column);
  const std::uint8_t under = os::ReadCell(row, column).attribute;
  return static_cast<std::uint8_t>(((under << 4) & 0xF0) | ((under >> 4) & 0x0F));
}

// The characters of text from offset on, at most width of them, blank-padded;
// tabs advance to the next multiple of 8.
std::string VisibleText(std::string_view text, int offset, int width) {
  std::string out;
  int column = 0;
  // Counts a column for every character but keeps only those inside the window. For "a", a tab and
  // "b" with offset 4 and width 10, four blanks of the tab and the "b" are kept, then five blanks
  // are added.
  auto put = [&](std::string_view ch) {
    if (column >= offset && column < offset + width) out += ch;
    ++column;
  };
  for (std::size_t i = 0; i < text.size() && column < offset + width;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      // The body runs before the test, so a tab already at a multiple of 8 still advances by 8.
      do put(" ");
      while (column % 8 != 0);
      ++i;
      continue;
    }
    const std::size_t len = std::min(Utf8SequenceLength(c), text.size() - i);
    put(text.substr(i, len));
    i += len;
  }
  // Text that ends before offset gives a negative count, raised to 0 here, so the row becomes all
  // blanks.
  for (int n = std::max(0, std::min(column, offset + width) - offset); n < width; ++n) out += ' ';
  return out;
}

class Window {
 public:
  // The list must not be empty, or the clamp has no valid range; PopupList checks this. Cursor and
  // colours are read before Open draws over them. The list is held by reference, so deletions
  // change the caller's vector, and the title and remove function must outlive the window.
  Window(int top, int left, int height, int width, std::vector<std::string_view>& list, std::size_t selected,
         std::string_view title, const PopupRemove& remove)
      : askedTop_(top), askedLeft_(left), height_(height), width_(width), list_(list), title_(title), remove_(remove) {
    os::GetCursor(cursorRow_, cursorColumn_);
    colour_ = WindowColour();
    highlight_ = SwappedColours(colour_);
    // The caller counts entries from 1, the window from 0.
    selected_ = std::clamp<std::size_t>(selected, 1, list.size()) - 1;
    Open();
  }
  // Puts the screen back on every way out, including a break that unwinds from Run. Copying is
  // forbidden because a second object would restore the same cells again.
  ~Window() { Close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The frame must enclose at least one row and one column.
  bool Usable() const { return bottom_ - top_ >= 2 && right_ - left_ >= 2; }
  std::optional<std::string_view> Run();

 private:
  int Rows() const { return bottom_ - top_ - 1; }
  int Width() const { return right_ - left_ - 1; }
  // The bar takes two rows for its arrows, so more than two are needed to leave a track.
  bool HasScrollBar() const { return list_.size() > static_cast<std::size_t>(Rows()) && Rows() > 2; }

  void Place();
  void Open();
  void Close();
  void DrawAll();
  void DrawRow(std::size_t entry);
  void DrawRows();
  void DrawScrollBar();
  int ThumbRow() const;
  void MoveTo(std::size_t entry);
  void ShowSelection() { os::SetCursor(top_ + 1 + static_cast<int>(selected_ - first_), left_ + 1); }
  bool Delete();

  int askedTop_, askedLeft_, height_, width_;
  std::vector<std::string_view>& list_;
  std::string_view title_;
  const PopupRemove& remove_;
  int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
  int cursorRow_ = 0, cursorColumn_ = 0;
  int screenRows_ = 0, screenColumns_ = 0;
  std::uint8_t colour_ = 7, highlight_ = 0x70;
  int offset_ = 0;
  std::size_t first_ = 0, selected_ = 0;
  int thumb_ = 0;
  bool open_ = false;
  std::vector<std::vector<os::Cell>> saved_;
};

// Starts from the asked position each time, so reopening after a size change does not add up
// earlier shifts. Asked for top 20 and height 10 with last row 24, the bottom of 31 is pulled to
// 23 and the top to 12. When the top reaches 0, the window loses height instead.
void Window::Place() {
  const int lastRow = ScreenLastRow(), columns = ScreenColumnCount();
  top_ = askedTop_;
  left_ = askedLeft_;
  bottom_ = top_ + height_ + 1;
  right_ = left_ + width_ + 1;
  if (bottom_ > lastRow - 1) {
    top_ = std::max(0, top_ - (bottom_ - (lastRow - 1)));
    bottom_ = lastRow - 1;
  }
  if (right_ > columns - 3) {
    left_ = std::max(0, left_ - (right_ - (columns - 3)));
    // Open saves two columns beyond the right edge, and this limit keeps them on the screen.
    right_ = columns - 3;
  }
  // A short list shrinks the window: 3 entries leave 3 inner rows.
  if (list_.size() < static_cast<std::size_t>(std::max(0, bottom_ - top_ - 1)))
    bottom_ = top_ + static_cast<int>(list_.size()) + 1;
  // Remembered so that Run can notice a size change.
  screenRows_ = os::ScreenRows();
  screenColumns_ = os::ScreenColumns();
}

void Window::Open() {
  Place();
  // open_ stays false here; callers that reopen the window test it and give up.
  if (!Usable()) return;
  saved_.clear();
  for (int row = top_; row <= bottom_ + 1 && row < screenRows_; ++row) {
    std::vector<os::Cell> cells;
    for (int column = left_; column <= right_ + 2 && column < screenColumns_; ++column)
      cells.push_back(os::ReadCell(row, column));
    saved_.push_back(std::move(cells));
  }
  open_ = true;
  // Scrolls just far enough to show the selection: entry 12 in 10 rows gives a first entry of 3.
  if (selected_ >= first_ + static_cast<std::size_t>(Rows()) || selected_ < first_)
    first_ = selected_ >= static_cast<std::size_t>(Rows()) ? selected_ - Rows() + 1 : 0;
  DrawAll();
}

// Does nothing when already closed, so Run may close early and the destructor still run. It must
// come before any new Place, because the saved cells belong at the old top and left.
void Window::Close() {
  if (!open_) return;
  open_ = false;
  for (std::size_t i = 0; i < saved_.size(); ++i) os::PutCells(top_ + static_cast<int>(i), left_, saved_[i]);
  saved_.clear();
  os::SetCursor(cursorRow_, cursorColumn_);
}

void Window::DrawAll() {
  {
    // Frame, rows and scroll bar overlap: each cell goes out once.
    const os::ScreenBatch batch;
    DrawPopupFrame(top_, left_, bottom_, right_, title_, colour_);
    DrawRows();
    // 0 is never a thumb row, so it tells DrawScrollBar to draw the whole bar.
    thumb_ = 0;
    DrawScrollBar();
  }
  ShowSelection();
}

void Window::DrawRows() {
  for (std::size_t i = 0; i < static_cast<std::size_t>(Rows()) && first_ + i < list_.size(); ++i) DrawRow(first_ + i);
}

void Window::DrawRow(std::size_t entry) {
  const int row = top_ + 1 + static_cast<int>(entry - first_);
  os::WriteCells(row, left_ + 1, VisibleText(list_[entry], offset_, Width()),
                 entry == selected_ ? highlight_ : colour_);
}

// Rows 1 to n are the track between the arrows. The bottom is kept for the last entry: with 100
// entries and n = 8, index 49 gives row 4, index 90 gives 8 and is moved up to 7, and index 99
// gives 8. The clamp matters for a track of one cell, where the minimum of 2 would be too low
// down.
int Window::ThumbRow() const {
  const int n = bottom_ - top_ - 3;
  if (selected_ == 0) return 1;
  const std::size_t count = list_.size();
  int row = std::max<int>(2, static_cast<int>(((selected_ + 1) * n + count - 1) / count));
  if (row == n && selected_ + 1 != count) --row;
  return std::clamp(row, 1, n);
}

// The whole bar once, then only the two track cells the thumb moves between.
void Window::DrawScrollBar() {
  if (!HasScrollBar()) return;
  const int thumb = ThumbRow();
  auto cell = [&](int row, char ch) { os::WriteCells(row, right_, std::string(1, ch), colour_, true); };
  if (thumb_ == 0) {
    cell(top_ + 1, kArrowUp);
    cell(bottom_ - 1, kArrowDown);
    for (int t = 1; t <= bottom_ - top_ - 3; ++t) cell(top_ + 1 + t, t == thumb ? kThumb : kTrack);
  } else if (thumb != thumb_) {
    cell(top_ + 1 + thumb_, kTrack);
    cell(top_ + 1 + thumb, kThumb);
  }
  thumb_ = thumb;
}

// The selection changes before drawing, so the old row comes out in the plain colour. Inside the
// window two rows are redrawn; otherwise the list scrolls until the entry is the top or bottom
// row. With 10 rows from entry 0, moving to entry 10 makes 1 the first.
void Window::MoveTo(std::size_t entry) {
  const std::size_t old = selected_;
  selected_ = entry;
  const std::size_t rows = static_cast<std::size_t>(Rows());
  if (entry < first_ || entry >= first_ + rows) {
    first_ = entry < first_ ? entry : entry - rows + 1;
    DrawRows();
  } else {
    DrawRow(old);
    DrawRow(entry);
  }
  DrawScrollBar();
  ShowSelection();
}

// Removes the selected entry from its list and from the window's list; false
// when nothing is left.
bool Window::Delete() {
  // Called before the erase, because the callback may still read the entry at this index from the
  // same list, as the history window's does.
  remove_(selected_);
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(selected_));
  if (list_.empty()) return false;
  if (selected_ >= list_.size()) selected_ = list_.size() - 1;
  // Redraw over the original area: the window may now be shorter.
  Close();
  first_ = std::min(first_, selected_);
  Open();
  // Also false when the window no longer fits the screen.
  return open_;
}

std::optional<std::string_view> Window::Run() {
  for (;;) {
    // Checked on every pass, so a resize event only has to go round the loop.
    if (os::ScreenRows() != screenRows_ || os::ScreenColumns() != screenColumns_) {
      Close();
      Open();
      if (!open_) return std::nullopt;
    }
    const int read = os::ReadEditorKey();
    if (read == os::kKeyResizedEvent) continue;
    if (read == os::kKeyInterrupted) {
      // Closed before the check so that whatever a break handler writes goes to the restored
      // screen; if no break unwinds, the window is opened again.
      Close();
      BreakCheck();  // a break unwinds from here, with the screen put back
      Open();
      if (!open_) return std::nullopt;
      continue;
    }
    if (read < 0) return std::nullopt;
    const int key = MapKey(read, keys::kAllInput | keys::kPopupWindow);
    // Worked out anew for each key, since Ctrl+D shortens the list and may shrink the window. A
    // page is one row less than the window, so one row stays in view.
    const std::size_t last = list_.size() - 1, step = static_cast<std::size_t>(std::max(1, Rows() - 1));
    switch (key) {
      case keys::kUp:
        if (selected_ == 0)
          ErrorBeep();
        else
          MoveTo(selected_ - 1);
        break;
      case keys::kDown:
        if (selected_ == last)
          ErrorBeep();
        else
          MoveTo(selected_ + 1);
        break;
      case keys::kPgUp: MoveTo(selected_ > step ? selected_ - step : 0); break;
      case keys::kPgDn: MoveTo(std::min(last, selected_ + step)); break;
      case keys::kHome:
      case keys::kCtrlPgUp:
        // Not MoveTo, which may redraw only two rows: the sideways offset is reset as well, and
        // that changes every row.
        selected_ = first_ = 0;
        offset_ = 0;
        DrawRows();
        DrawScrollBar();
        ShowSelection();
        break;
      case keys::kEnd:
      case keys::kCtrlPgDn: MoveTo(last); break;
      case keys::kLeft:
        if (offset_ == 0) {
          ErrorBeep();
          break;
        }
        // The offset changes only in steps of 4 or back to 0, so it cannot drop below zero.
        offset_ -= 4;
        DrawRows();
        ShowSelection();
        break;
      case keys::kRight:
        offset_ += 4;
        DrawRows();
        ShowSelection();
        break;
      case keys::kEnter:
      // The key is stored only with a choice; after Esc it still holds the one from an earlier
      // window.
      case keys::kCtrlEnter: PopupExitKey() = key; return list_[selected_];
      case keys::kEsc: return std::nullopt;
      case keys::kCtrlD:
        if (!remove_) {
          ErrorBeep();
          break;
        }
        if (!Delete()) return std::nullopt;
        break;
      default: ErrorBeep(); break;
    }
  }
}

}  // namespace

std::optional<std::string_view> PopupList(int top, int left, int height, int width, std::vector<std::string_view>& list,
                                          std::size_t selected, std::string_view title, const PopupRemove& remove) {
  if (list.empty()) return std::nullopt;
  Window window(top, left, height, width, list, selected, title, remove);
  if (!window.Usable()) return std::nullopt;
  return window.Run();
}

// One value shared by all windows, so callers should read it right after PopupList returns a
// choice.
int& PopupExitKey() {
  static int key = keys::kEnter;
  return key;
}

}  // namespace kesh
