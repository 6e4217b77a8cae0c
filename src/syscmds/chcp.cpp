// CHCP: show the code pages, or choose the process's one (1208 is UTF-8, 437
// and 850 the two byte-per-character pages the shell converts).
#include <array>
#include <charconv>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "os/errors.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::array<int, 3> kCodePages = {1208, 437, 850};

bool IsKnownCodePage(int page) {
  for (const int known : kCodePages)
    if (known == page) return true;
  return false;
}

}  // namespace

int CmdChcp(int argc, char** argv) {
  const std::string word = NthArg(ArgumentText(argc, argv), 0);
  if (!word.empty()) {
    int page = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), page);
    if (error != std::errc{} || end != word.data() + word.size() || !IsKnownCodePage(page))
      return ReportError(os::kErrorInvalidParameter, word);
    SetCurrentCodePage(page);
    return 0;
  }
  const int active = CurrentCodePage();
  Print("Active code page:   %u\nPrepared code pages: ", static_cast<unsigned>(active));
  for (const int page : kCodePages)
    if (page != active) Print(" %u", static_cast<unsigned>(page));
  NewLine();
  return 0;
}

}  // namespace kesh
