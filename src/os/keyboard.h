// Decoding of terminal key sequences into the shell's key codes.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kesh::os {

// What the key readers return besides key codes and -1 (end of input).
inline constexpr int kKeyInterrupted = -2;   // a signal arrived (see BreakCheck)
inline constexpr int kKeyResizedEvent = -3;  // the window changed its size
inline constexpr int kKeyPasteEvent = -4;    // a bracketed paste begins: ReadPastedText
inline constexpr int kKeyIgnored = -5;       // a sequence that is no key

// One key for the line editor, in raw mode: a key code, -1 at the end of
// input, or one of the values above.
int ReadEditorKey();
// The text of a bracketed paste, up to its end marker.
std::string ReadPastedText();

// Reads one key through next (a byte, or -1 when none arrives within the
// timeout; -1 for the wait means no limit) and returns its key code, or -1.
int DecodeKey(const std::function<int(int timeoutMs)>& next);

// Bytes read from the keyboard that belong to later reads (keys typed while
// the shell waited for an answer of the terminal).
void PushBackKeyBytes(std::string_view bytes);

}  // namespace kesh::os
