// The line editor: console line input with editing, history recall, file-name
// completion, keystroke aliases and the INI key map.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kesh {

class KeySource;
class ScreenSink;

// EditLine flags.
enum EditFlags : unsigned {
  kEditCommandLine = 0x0001,   // history, completion, Ctrl+K, Ctrl+Enter, popup windows
  kEditPlainInput = 0x0002,    // a console line of a command (no effect inside)
  kEditListColors = 0x0004,    // ListColors; Esc or Ctrl+K on an empty line cancels
  kEditKeepContents = 0x0008,  // start with the line's present text
  kEditNoLineEnd = 0x0080,     // write no line end when the line is accepted
  kEditPassword = 0x0400,      // every character shown as "*"
  kEditNoColor = 0x0800,       // the screen's present colours
  kEditDigitsOnly = 0x1000,    // only digits may be typed
};

// What EditLine returns besides a length.
inline constexpr int kEditEndOfInput = -1;
inline constexpr int kEditCancelled = -2;  // kEditListColors: Esc on an empty line

// Edits line (at most max bytes) on the console; the length of the accepted
// line, or one of the values above.
int EditLine(std::string& line, std::size_t max, unsigned flags);
// The same over any key source and screen.
int EditLine(KeySource& keys, ScreenSink& screen, std::string& line, std::size_t max, unsigned flags);

// A key through the KeyMap entries of the given contexts: the function's code,
// the key with bit 15 when it is marked normal there, or the key unchanged.
int MapKey(int key, unsigned contexts);
// Key name ("Ctrl-Left", "@75", "F1", ...) to a key code, or -1.
int ParseKeyName(std::string_view name);
// Typed-ahead keys dropped, then the BeepFreq/BeepLength tone.
void ErrorBeep();

}  // namespace kesh
