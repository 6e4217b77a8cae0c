// The console: terminal output through a shadow of the screen (cells with
// attributes), cursor position and shape, and single-key input in raw mode.
// The terminal's modes are restored on every exit path (RestoreTerminal).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesh::os {

struct Cell {
  std::string ch = " ";  // one character (UTF-8 bytes)
  std::uint8_t attribute = 7;
};

int ScreenRows();     // 25 without a terminal
int ScreenColumns();  // 80 without a terminal
void GetCursor(int& row, int& column);
void SetCursor(int row, int column);
// Cursor shape as percentages of the cell height (-1 hidden? see the editor).
void SetCursorShape(int percent);

// Write text to the terminal (as the screen does for handle 1 when it is the
// console), interpreting CR, LF, BS, BEL and the shell's own ANSI colour sequences
// so the shadow stays right.
void ConsoleWrite(std::string_view text);
// Text the terminal itself has shown (the echo of its own line input): the
// screen's shadow and cursor follow it; nothing is written.
void NoteConsoleEcho(std::string_view text);
// Write text directly at a position with an attribute (no ANSI processing);
// with translate every byte below 0x20 or above 0x7F is taken as a code page
// 437 character (boxes, shades, arrows, marks) and drawn as its glyph.
void WriteCells(int row, int column, std::string_view text, std::uint8_t attribute, bool translate = false);
Cell ReadCell(int row, int column);
// Shows rows of cells from row first on, each from column 0 to the screen's
// edge (cells beyond the ones given are blanks with the last one's attribute),
// in one write. Only the cells the screen does not already show are sent,
// unless whole is set (after something the shadow may not know about). A
// wide character is its cell followed by one whose ch is empty. The cursor
// stays where it is.
void UpdateRows(int first, const std::vector<std::vector<Cell>>& rows, bool whole);
// Puts cells back as they were read (each with its own attribute), from
// (row, column) to the right, clipped to the screen; the cursor stays.
void PutCells(int row, int column, const std::vector<Cell>& cells);
// While one lives, WriteCells and PutCells change only the shadow; when the
// last one ends, every cell they changed is sent once, as it stands then, in
// one write (a window drawn in layers appears without its layers).
class ScreenBatch {
 public:
  ScreenBatch();
  ~ScreenBatch();
  ScreenBatch(const ScreenBatch&) = delete;
  ScreenBatch& operator=(const ScreenBatch&) = delete;
};
void ScrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attribute);
// Rows top to bottom (the whole width) move up by lines, or down when lines
// is negative, through the terminal's own scrolling; the rows that come in are
// blanks with attribute (a terminal fills them with its background colour).
void ScrollRows(int top, int bottom, int lines, std::uint8_t attribute);
std::uint8_t CurrentAttribute();  // attribute the next written text gets

// Keys: a character 0..255 or 256 + scan code for extended keys.
// Returns -1 on end of input or when interrupted by a break (the caller then
// calls BreakCheck, which acts on a pending break). Without a terminal on
// standard input it returns the next byte of standard input.
int ReadKey();
// A key waiting? (does not consume it)
bool KeyWaiting();
// Takes the keys already read from the keyboard but not yet used, as bytes
// (a plain line read starts with them).
std::string TakeTypedAhead();
void FlushKeyboard();

// Raw mode for key reading; the original modes are kept and put back by
// RestoreTerminal, which is also called at exit and on fatal signals.
void EnterRawMode();
// Raw mode and, while the line editor reads, bracketed paste and the
// reporting of modified keys; Leave (and RestoreTerminal) turns them off.
void EnterEditingModes();
void LeaveEditingModes();
// The terminal's own cursor shape and visibility again.
void ResetCursorShape();
// The SGR sequence that selects attribute.
std::string AttributeSequence(std::uint8_t attribute);
void LeaveRawMode();
// The alternate screen of a full-screen tool: the terminal keeps the screen and
// cursor it had and shows them again on Leave, at exit and on a fatal signal.
void EnterAlternateScreen();
// While standard input is not the terminal (it was a pipe, read already), the
// keys come from the controlling terminal: handle 0 is moved onto it and saved
// keeps the old one (-1 when nothing changed) for KeyboardBack.
int KeyboardFromTerminal(int& saved);
void KeyboardBack(int saved);
void LeaveAlternateScreen();
// Standard output onto the screen for a while (a full-screen tool showing text
// written to handle 1); saved keeps the old handle (-1 when nothing changed)
// for OutputBack.
int OutputToScreen(int& saved);
void OutputBack(int saved);
void RestoreTerminal();
// Before a program runs: hand the terminal over as it was; after: take it back.
void SuspendConsole();
void ResumeConsole();

void Beep(int frequency, int durationMs);

// The async-signal-safe part of RestoreTerminal, for fatal signal handlers.
void RestoreTerminalFromSignal();
// CHCP 437: console output of bytes 0x80 to 0xFF goes through the code page
// 437 table; otherwise (UTF-8) text passes unchanged.
void SetCodePage437(bool on);
bool CodePage437();
// The UTF-8 glyph of a code page 437 character (control codes as their marks).
std::string_view Cp437Glyph(unsigned char c);
// The terminal window's title (OSC 2); ignored when there is no terminal.
void SetTerminalTitle(std::string_view title);
// Does the terminal itself show a typed Ctrl+C as "^C" in its current modes
// (cooked modes, while a program or the plain line input reads it)?
bool TerminalEchoesInterrupt();
// Is console output going to a terminal?
bool ConsoleIsTerminal();
// True when the handle writes to the shell's own screen (the terminal the
// console output goes to), not merely to some terminal device.
bool IsScreenHandle(int handle);
// Asks the terminal where its cursor is (after a program wrote to it); the
// cells it may have written are taken as blank.
void SyncCursorFromTerminal();
// After bytes of a file went to the terminal unchanged: puts back what such
// bytes can switch (attributes, character set, cursor visibility, scroll
// region, wrapping, insert, keypad, mouse and paste modes, and the alternate
// screen when the data entered it) and asks the terminal where the cursor is.
void ResetTerminalModes(bool leaveAlternateScreen);

}  // namespace kesh::os
