// Keystroke aliases: an alias named "@key" types its text when that key has
// no function; one named "@@key" runs it at once, unseen.
#include "editor/editor.h"
#include "editor/line_editor.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh {

bool LineEditor::StartKeystrokeAlias(int key) {
  for (std::string_view entry : ListEntries(AliasList())) {
    if (entry.empty() || entry[0] != '@') continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const bool run = entry.size() > 1 && entry[1] == '@';
    const std::string_view name = entry.substr(run ? 2 : 1, eq - (run ? 2 : 1));
    // "@59" names scan code 59: a digit keeps its "@".
    const int named = !name.empty() && IsDigit(name[0]) ? ParseKeyName(entry.substr(run ? 1 : 0, eq - (run ? 1 : 0)))
                                                        : ParseKeyName(name);
    if (named != key) continue;
    aliasText_ = std::string(entry.substr(eq + 1));
    aliasPos_ = 0;
    runAlias_ = run;
    return true;
  }
  return false;
}

}  // namespace kesh
