/*
 * Trims spaces and tabs off argument text and computes a page length.
 */
#include "lists/command_args.h"

#include "os/console.h"

namespace kesh {

// The result points into the caller's characters, which must outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int ScreenPageLength() { return os::ScreenRows() - 1; }

}  // namespace kesh
