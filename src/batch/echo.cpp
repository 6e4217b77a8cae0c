// ECHO: shows or sets the echo state, or writes its text.
#include "batch/batch.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// The whole text, blanks around it aside, is word (any case).
bool IsWord(std::string_view text, std::string_view word) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t");
  return EqualNoCase(text.substr(start, end - start + 1), word);
}

}  // namespace

int CmdEcho(int argc, char**) {
  BatchState& batch = Batch();
  const std::string text = TheShell().argumentText;
  if (argc < 2) {
    const bool on = BatchRunning() ? CurrentFrame().echo != 0 : batch.interactiveEcho != 0;
    Print("ECHO is %s\n", on ? "ON" : "OFF");
    return 0;
  }
  if (IsWord(text, "ON")) {
    if (BatchRunning())
      CurrentFrame().echo |= 1;
    else
      batch.interactiveEcho |= 1;
    return 0;
  }
  if (IsWord(text, "OFF")) {
    if (BatchRunning())
      CurrentFrame().echo &= static_cast<std::uint16_t>(~1u);
    else
      batch.interactiveEcho = 0;
    return 0;
  }
  // The text after the name and one separator, as written.
  Print("%s\n", text.empty() ? std::string() : text.substr(1));
  return 0;
}

}  // namespace kesh
