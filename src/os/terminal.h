// Internal to the console: the terminal's descriptors and its saved modes.
#pragma once
#include <string_view>

namespace kesh::os {

// Where console output goes: standard output when it is a terminal, else the
// controlling terminal, else standard output.
int ConsoleOutputFd();
// Sends console output to fd instead (tests capture it through a pipe).
void SetConsoleOutputFd(int fd);
// Whether the console's descriptor has been chosen (ConsoleOutputFd asked).
bool ConsoleOpened();
// In a copy made by fork: the modes, the output descriptor and the screen
// shadow were the parent's (the copy chooses and saves its own).
void ForgetTerminalOfParent();
void ForgetScreenOfParent();
void ForgetKeyboardOfParent();
// Writes bytes to the console output unchanged (no shadow update).
void TerminalWrite(std::string_view bytes);
// Notes that the shell changed a terminal setting RestoreTerminal must undo.
void NoteCursorShapeChanged();
void NoteCursorHidden(bool hidden);
// Parameter index of a control sequence's "a;b;c" text, or fallback.
int CsiParameter(std::string_view params, int index, int fallback);
// Waits up to timeoutMs for a byte from the keyboard; -1 on timeout or end.
int ReadKeyboardByte(int timeoutMs, bool& interrupted);

}  // namespace kesh::os
