// PopupList: a framed window over the screen that shows a list of texts, lets
// the user move a highlight bar through it and returns the chosen text. The
// line editor's history, directory and file-name windows and @select use it.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kesh {

// top and left place the frame, height and width are its inner size, selected
// is the entry highlighted first (1 to the number of entries). With remove,
// Ctrl+D deletes the highlighted entry: remove is called with its index in
// list, which then loses it (without, Ctrl+D beeps). Returns the chosen text
// (a view into the caller's storage), or nothing: Esc, no memory, or every
// entry deleted. A break while the window is open unwinds after it has closed.
using PopupRemove = std::function<void(std::size_t index)>;
std::optional<std::string_view> PopupList(int top, int left, int height, int width, std::vector<std::string_view>& list,
                                          std::size_t selected, std::string_view title, const PopupRemove& remove = {});

// The key that closed the last window with a choice: 13 (Enter, HistWinExec)
// or 10 (Ctrl+Enter, HistWinEdit).
int& PopupExitKey();

}  // namespace kesh
