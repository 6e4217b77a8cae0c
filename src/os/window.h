// The shell's own window: a tmux window inside tmux, else the terminal
// window through the xterm window operations (a terminal that ignores them
// ignores them). A Linux console or no terminal at all is no window.
#pragma once
#include <string_view>

namespace kesh::os {

enum class WindowOp { Minimize, Maximize, Restore };

// False on a Linux console (TERM=linux) or when output is not a terminal.
bool InWindowedSession();
void ApplyWindowOp(WindowOp op);
// Position (x, y) and size (width, height) in pixels.
void PlaceWindow(int x, int y, int width, int height);
// The tmux window's name inside tmux, else the terminal's title.
void SetWindowName(std::string_view title);

}  // namespace kesh::os
