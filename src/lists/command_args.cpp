/*
 * Takes a command's argument text from argv, compares names without regard to case, strips blanks
 * and works out a page length.
 */
#include "lists/command_args.h"

#include "lists/lists.h"
#include "os/console.h"

namespace kesh {

std::string ArgumentText(int argc, char** argv) {
  return argc > 1 && argv && argv[1] ? std::string(argv[1]) : std::string();
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ListUpper(a[i]) != ListUpper(b[i])) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The result still points into the caller's text, which must outlive it.
  return text;
}

int ScreenPageLength() { return os::ScreenRows() - 1; }

}  // namespace kesh
