// The command-line editor.
#pragma once
#include <cstddef>
#include <string>

namespace kesh {

// Reads and edits one line from the console, at most max characters. Returns
// the number of characters, or -1 at end of input.
int EditLine(std::string& line, std::size_t max, bool interactive);
// Can EditLine edit a line given to it (ESET needs that)? Until the editor is
// built it cannot, and ESET says so instead of pretending to edit.
bool LineEditorAvailable();
// Key name ("Ctrl-Left", "@75", "F1", ...) to a key code, or -1.
int ParseKeyName(std::string_view name);
void ErrorBeep();

}  // namespace kesh
