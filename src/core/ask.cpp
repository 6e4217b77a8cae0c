// AskYesNo: a question answered with one key.
#include <string_view>

#include "config/options.h"
#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "os/console.h"

namespace kesh {
namespace {

constexpr int kEsc = 27;
constexpr int kTickMs = 54;

int Upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// The question goes where someone can see it: the console, if either standard
// output or (failing that) standard input is one.
os::Handle QuestionHandle() {
  if (os::IsConsole(os::kStdOut)) return os::kStdOut;
  if (os::IsConsole(os::kStdIn)) return os::kStdErr;
  return os::kStdOut;
}

}  // namespace

int AskYesNo(std::string_view text, bool withR) {
  const os::Handle out = QuestionHandle();
  PrintTo(out, withR ? "%s (Y/N/R)? " : "%s (Y/N)? ", text);
  FlushOutput();
  int key = -1;
  for (;;) {
    key = os::ReadKey();
    if (key < 0) {
      BreakCheck();  // a Ctrl+C ends the question and the command, not just the read
      break;
    }
    key = Upper(key);
    // Esc is not echoed: on a terminal it would begin a control sequence.
    const bool echoed = key >= 32 && key <= 254;
    if (echoed) PutChar(out, static_cast<char>(key));
    if (key == 'Y' || key == 'N' || (withR && (key == 'R' || key == kEsc))) break;
    if (echoed) PutString(out, "\b \b");
    os::FlushKeyboard();
    os::Beep(Options().BeepFreq, Options().BeepLength * kTickMs);
  }
  PutString(out, "\n");
  return key;
}

}  // namespace kesh
