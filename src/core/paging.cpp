// Output paging: a pause after every page of a listing on the console.
#include <string>

#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "os/console.h"

namespace kesh {
namespace {

constexpr int kEsc = 27;
constexpr std::string_view kPagePrompt = "Press ESC to quit or another key to continue...";

struct Paging {
  int length = 0;  // 0: no paging
  int counter = 0;
};

Paging& State() {
  static Paging paging;
  return paging;
}

}  // namespace

void ResetPaging() { State() = Paging{}; }

void SetPageLength(int lines) {
  State().length = lines < 0 ? 0 : lines;
  State().counter = 0;
}

void PageLine() {
  Paging& p = State();
  if (p.length == 0 || ++p.counter < p.length) return;
  p.counter = 0;
  if (!os::IsConsole(os::kStdOut)) return;
  PutString(os::kStdOut, kPagePrompt);
  FlushOutput();
  const int key = os::ReadKey();
  // The prompt is wiped so that the next page starts on its line.
  PutString(os::kStdOut, "\r" + std::string(kPagePrompt.size(), ' ') + "\r");
  if (key < 0) BreakCheck();  // a Ctrl+C at the pause cancels the listing
  if (key == kEsc) {
    FlushOutput();
    CancelChild();
  }
}

int PageLinesLeft() {
  const Paging& p = State();
  return p.length == 0 ? 0 : p.length - p.counter;
}

void NewLinePaged() {
  NewLine();
  PageLine();
}

}  // namespace kesh
