// A key source fed from a script of keys and a screen of cells with a
// terminal's wrapping and scrolling, for driving the line editor in tests.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/options.h"
#include "core/shell.h"
#include "editor/edit_io.h"
#include "editor/editor.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "text/utf8.h"

namespace kesh {

// Keeps two queues in step: the nth kKeyPaste in keys_ belongs to the nth text in pastes_, so
// pastes are queued with Paste() and not with Key(kKeyPaste). Once the script runs out every read
// gives kKeyEnd, so a script without Enter still comes to an end.
class ScriptedKeys : public KeySource {
 public:
  // Characters of text as keys.
  ScriptedKeys& Type(std::string_view text) {
    // The cast keeps bytes from 0x80 up positive where char is signed: "\xC3" is queued as 195,
    // not -61.
    for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
    return *this;
  }
  ScriptedKeys& Key(int code) {
    keys_.push_back(code);
    return *this;
  }
  ScriptedKeys& Paste(std::string text) {
    keys_.push_back(kKeyPaste);
    pastes_.push_back(std::move(text));
    return *this;
  }
  int ReadKey() override {
    if (keys_.empty()) return kKeyEnd;
    const int key = keys_.front();
    keys_.pop_front();
    // The callback runs before the key is returned, so the screen already has its new size when
    // the caller sees kKeyResized.
    if (key == kKeyResized && onResize) onResize();
    return key;
  }
  std::string ReadPaste() override {
    if (pastes_.empty()) return {};
    std::string text = std::move(pastes_.front());
    pastes_.pop_front();
    return text;
  }
  void Discard() override {}
  void PushBackPaste(std::string text) override {
    // Both go to the front, so the pushed-back text is read before the keys still waiting and
    // stays paired with its marker.
    keys_.push_front(kKeyPaste);
    pastes_.push_front(std::move(text));
  }
  bool Empty() const { return keys_.empty(); }
  std::function<void()> onResize;  // when kKeyResized is read

 private:
  std::deque<int> keys_;
  std::deque<std::string> pastes_;
};

class CellScreen : public ScreenSink {
 public:
  CellScreen(int rows = 25, int columns = 80) { Resize(rows, columns); }
  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // Resizing blanks the cells and only clamps the cursor; a test that wants the terminal's
    // reflow places the cursor itself.
    cells_.assign(static_cast<std::size_t>(rows * columns), " ");
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
  }
  int Rows() override { return rows_; }
  int Columns() override { return columns_; }
  void GetCursor(int& row, int& column) override {
    row = row_;
    // After a glyph in the last cell column_ equals columns_, as the wrap waits for the next
    // glyph. With 10 columns, ten letters leave column_ at 10 and 9 is reported.
    column = std::min(column_, columns_ - 1);
  }
  void MoveCursor(int row, int column) override {
    row_ = row;
    column_ = column;
    ++moves;
    // A move costs a flat 8 bytes, so a limit on bytes also limits cursor moves.
    bytes += 8;
  }
  void Write(std::string_view text, int attribute) override {
    bytes += text.size();
    lastAttribute = attribute;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t length = 1;
      const long cp = DecodeUtf8(text, i, length);
      const int cells = cp < 0 ? 1 : CharacterCells(cp);
      const std::string glyph(text.substr(i, length));
      i += length;
      if (cells == 0 && column_ > 0) {
        // A combining mark takes no cell and joins the one before it.
        At(row_, column_ - 1) += glyph;
        continue;
      }
      // A wide glyph needs two cells: at column 3 of 4 it moves to the next row and leaves the
      // last cell blank.
      if (column_ >= columns_ || (cells == 2 && column_ == columns_ - 1)) NextRow();
      At(row_, column_) = glyph;
      // The right half is empty, not a blank, so RowText() gives the glyph once.
      if (cells == 2) At(row_, column_ + 1) = "";
      column_ += cells;
    }
  }
  void LineEnd() override {
    bytes += 2;
    NextRow();
  }
  void ClearToEnd() override {
    for (int c = column_; c < columns_; ++c) At(row_, c) = " ";
    for (int r = row_ + 1; r < rows_; ++r)
      for (int c = 0; c < columns_; ++c) At(r, c) = " ";
  }
  void SetCursorShape(int percent) override { shapes.push_back(percent); }
  void RestoreCursorShape() override { shapes.push_back(-1); }
  void Beep() override { ++beeps; }

  // The text of a row, trailing blanks removed.
  std::string RowText(int row) const {
    std::string out;
    for (int c = 0; c < columns_; ++c) out += cells_[static_cast<std::size_t>(row * columns_ + c)];
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, giving an empty
    // string.
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }
  // Unlike GetCursor(), the column is not clamped and can equal the width.
  std::pair<int, int> Cursor() const { return {row_, column_}; }

  int beeps = 0;
  int moves = 0;
  std::size_t bytes = 0;
  int lastAttribute = -2;
  std::vector<int> shapes;

 private:
  std::string& At(int r, int c) { return cells_[static_cast<std::size_t>(r * columns_ + c)]; }
  void NextRow() {
    column_ = 0;
    if (++row_ < rows_) return;
    row_ = rows_ - 1;
    // Past the last row the top row is dropped and a blank one added, while the cursor stays on
    // the last row.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.insert(cells_.end(), static_cast<std::size_t>(columns_), " ");
  }
  int rows_ = 25, columns_ = 80;
  int row_ = 0, column_ = 0;
  std::vector<std::string> cells_;
};

// Options, history and aliases as a test left them do not reach the next test.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListClear(HistoryList());
    ListClear(AliasList());
    RecallPosition() = kNoEntry;
    Options().EditMode = 1;  // insert
  }
  void TearDown() override {
    Options() = saved_;
    ListClear(HistoryList());
    ListClear(AliasList());
    RecallPosition() = kNoEntry;
  }
  // Runs the editor over the keys; the accepted line (or "<end>").
  std::string Edit(unsigned flags = kEditCommandLine, std::size_t max = 1023, std::string start = {}) {
    line = std::move(start);
    result = EditLine(keys, screen, line, max, flags);
    // Only a negative result gives "<end>"; the text and the code remain in line and result.
    return result >= 0 ? line : "<end>";
  }
  void History(std::initializer_list<const char*> lines) {
    for (const char* l : lines) AddToHistory(l);
  }
  std::vector<std::string> HistoryEntries() {
    std::vector<std::string> out;
    for (auto e : ListEntries(HistoryList())) out.emplace_back(e);
    return out;
  }

  ScriptedKeys keys;
  CellScreen screen;
  std::string line;
  int result = 0;

 private:
  // Copied when the fixture is constructed, before SetUp() changes EditMode, so TearDown() puts
  // back the earlier options.
  SessionOptions saved_ = Options();
};

}  // namespace kesh
