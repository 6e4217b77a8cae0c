// The command-line editor is not built yet. EditLine answers -1 ("no editor"),
// and ReadLine then reads the typed line through the terminal's own line input.
#include "editor/editor.h"

namespace kesh {

int EditLine(std::string&, std::size_t, bool) { return -1; }

bool LineEditorAvailable() { return false; }

}  // namespace kesh
