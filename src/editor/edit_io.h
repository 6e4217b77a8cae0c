// Where the line editor reads its keys and draws its line. The console
// versions (MakeConsoleIo) read the terminal's keyboard and draw through the
// screen shadow; tests put their own in their place.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace kesh {

// What ReadKey returns besides key codes.
inline constexpr int kKeyEnd = -1;      // the input ended
inline constexpr int kKeyResized = -2;  // the screen changed its size
inline constexpr int kKeyPaste = -3;    // pasted text waits: ReadPaste

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key code (0..255, 256 + scan code), or one of the values above.
  // A break (Ctrl+C) unwinds from here.
  virtual int ReadKey() = 0;
  // The text of the paste that kKeyPaste announced.
  virtual std::string ReadPaste() = 0;
  // Drops keys typed ahead (before a beep).
  virtual void Discard() = 0;
  // Text to hand back as a paste before any other key (the rest of a paste
  // after the line end that accepted a line).
  virtual void PushBackPaste(std::string text) = 0;
};

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual int Rows() = 0;
  virtual int Columns() = 0;
  virtual void GetCursor(int& row, int& column) = 0;
  // The cursor's real position, asked of the terminal (after a resize).
  virtual void QueryCursor(int& row, int& column) { GetCursor(row, column); }
  virtual void MoveCursor(int row, int column) = 0;
  // Text at the cursor, wrapping at the right edge; attribute < 0: the
  // screen's present colours.
  virtual void Write(std::string_view text, int attribute) = 0;
  // A line end; on the bottom row the screen scrolls up.
  virtual void LineEnd() = 0;
  // Clears from the cursor to the end of the screen.
  virtual void ClearToEnd() = 0;
  // Cursor shape in percent of the cell (0 hides it); Restore: as it was.
  virtual void SetCursorShape(int percent) = 0;
  virtual void RestoreCursorShape() = 0;
  virtual void Beep() = 0;
  // Everything written so far reaches the screen.
  virtual void Flush() {}
};

struct ConsoleIo {
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<ScreenSink> screen;
};
// The keyboard and screen of the console, with the terminal in the modes the
// editor needs for as long as the returned object lives.
ConsoleIo MakeConsoleIo();

}  // namespace kesh
