// INKEY and INPUT [switches] [text] %var: one key or one line into a variable.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "batch/tone.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "editor/editor.h"
#include "lists/lists.h"
#include "os/clock.h"
#include "os/console.h"
#include "os/files.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Reads a key or a line and stores it in an environment variable. CmdInput splits the argument
// text into words: the last one names the variable, leading words that start with a slash go
// through ReadSwitch into an InputRequest, and the text between is the prompt. After the prompt
// comes an optional wait for the first key. INKEY then loops in ReadOneKey until Accepted takes a
// key, while INPUT reads a whole line. The variable is set last, so a timeout or the end of input
// leaves it as it was.
struct InputRequest {
  bool discard = false, noEcho = false, noLineEnd = false, digits = false, edit = false, noColour = false;
  std::optional<std::string> mask;
  std::optional<unsigned long> waitSeconds;
  std::size_t longest = 511;
  std::string prompt, name;
};

// Words of text, a double-quoted part kept inside its word.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    bool quoted = false;
    for (; i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t')); ++i)
      if (text[i] == '"') quoted = !quoted;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Leaves i on the last digit taken, so that the loop in ReadSwitch steps on to the next letter: in
// "/W10P" i goes from 1 to 3 and P is read next. With no digits the value is 0 and i stays put.
unsigned long DigitsAfter(std::string_view word, std::size_t& i) {
  unsigned long value = 0;
  while (i + 1 < word.size() && IsDigit(word[i + 1])) value = value * 10 + static_cast<unsigned long>(word[++i] - '0');
  return value;
}

bool ReadSwitch(std::string_view word, bool inkey, InputRequest& r) {
  for (std::size_t i = 1; i < word.size(); ++i) {
    switch (UpperAscii(word[i])) {
      case 'C': r.discard = true; break;
      case 'P': r.noEcho = true; break;
      case 'X': r.noLineEnd = true; break;
      case 'D': r.digits = true; break;
      case 'W': r.waitSeconds = DigitsAfter(word, i); break;
      case 'E':
        if (inkey) return false;
        r.edit = true;
        break;
      case 'N':
        if (inkey) return false;
        r.noColour = true;
        break;
      case 'L':
        if (inkey) return false;
        // Both /L0 and a bare /L end up as 1, and anything above 511 becomes 511.
        r.longest = std::clamp<std::size_t>(DigitsAfter(word, i), 1, 511);
        break;
      case 'K': {
        if (!inkey || i + 1 >= word.size() || word[i + 1] != '"') return false;
        // In /K"abc" the K is at 1 and the closing quote at 6, so the mask is 6 - 1 - 2 = 3
        // characters long. Without a closing quote the mask takes the rest of the word and the
        // loop ends.
        const std::size_t close = word.find('"', i + 2);
        r.mask =
            std::string(word.substr(i + 2, close == std::string_view::npos ? std::string_view::npos : close - i - 2));
        i = close == std::string_view::npos ? word.size() : close;
        break;
      }
      case '/': break;
      default: return false;
    }
  }
  return true;
}

// Waits until a key is waiting or the time is up; false when it is up.
bool WaitForKey(std::uint64_t until) {
  while (!os::KeyWaiting()) {
    const std::uint64_t now = os::Milliseconds();
    if (now >= until) return false;
    // Short sleeps keep both the keyboard and the break check polled; the last one is cut to end
    // at the deadline.
    os::SleepMilliseconds(static_cast<std::uint32_t>(std::min<std::uint64_t>(55, until - now)));
    BreakCheck();
  }
  return true;
}

bool Accepted(int key, const InputRequest& r) {
  if (r.digits) return key >= '0' && key <= '9';
  if (!r.mask) return true;
  const std::string& mask = *r.mask;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '[') {
      const std::size_t close = mask.find(']', i);
      // A "[" with no "]" after it is compared as a plain character below.
      if (close != std::string::npos) {
        if (ParseKeyName(std::string_view(mask).substr(i + 1, close - i - 1)) == key) return true;
        i = close;
        continue;
      }
    }
    // The range check comes first because the cast drops the high bits: 284 would otherwise
    // compare as character 28.
    if (key < 256 && UpperAscii(static_cast<char>(key)) == UpperAscii(mask[i])) return true;
  }
  return false;
}

int ReadOneKey(const InputRequest& r, std::optional<std::uint64_t> until) {
  for (;;) {
    // The deadline is a fixed point in time, so rejected keys do not extend it.
    if (until && !WaitForKey(*until)) return -2;
    FlushOutput();
    int key = os::ReadKey();
    if (key < 0) {
      BreakCheck();
      return -1;
    }
    // Enter leaves the character range here, so CmdInput stores it as "@28" (284 & 0xFF) and not
    // as a raw carriage return.
    if (key == 13) key = 284;
    const bool echoed = !r.noEcho && key >= 32 && key <= 254;
    if (echoed) PutRaw(os::kStdOut, std::string(1, static_cast<char>(key)));
    if (Accepted(key, r)) return key;
    if (echoed) PutRaw(os::kStdOut, "\b \b");
    ErrorBeep();
  }
}

}  // namespace

int CmdInput(int argc, char** argv) {
  const bool inkey = EqualNoCase(argv[0], "INKEY");
  const std::string_view usage = inkey ? "[/CDPX /K\"mask\" /Wn] [text] %%var" : "[/CDENPX /Ln /Wn] [text] %%var";
  const std::string& all = TheShell().argumentText;
  const std::vector<std::string_view> words = Words(all);
  if (words.empty() || words.back().size() < 2 || words.back()[0] != '%') return ShowUsage(usage);
  InputRequest r;
  r.name = std::string(words.back().substr(1, 80));
  std::size_t first = 0;
  for (; first + 1 < words.size() && words[first][0] == '/'; ++first)
    if (!ReadSwitch(words[first], inkey, r)) return ShowUsage(usage);
  if (first + 1 < words.size()) {
    // The words are views into all, so the pointer differences are offsets in it. Cutting the
    // prompt from the original text keeps its quotes and spacing, including the blank before the
    // variable.
    const std::size_t from = static_cast<std::size_t>(words[first].data() - all.data());
    const std::size_t to = static_cast<std::size_t>(words.back().data() - all.data());
    r.prompt = all.substr(from, to - from);
  }
  if (r.discard) os::FlushKeyboard();
  if (!r.prompt.empty()) PrintTo(os::kStdOut, "%s", r.prompt);
  FlushOutput();
  std::optional<std::uint64_t> until;
  if (r.waitSeconds) {
    until = os::Milliseconds() + *r.waitSeconds * 1000;
    // For INPUT the limit covers only the first key, as the line read gets no deadline; INKEY
    // passes it on to ReadOneKey.
    if (!WaitForKey(*until)) {
      if (!r.prompt.empty()) NewLine();
      return 0;
    }
  }
  if (!inkey) {
    std::string line;
    if (r.edit) line = FindEnvVar(r.name).value_or("");
    unsigned flags = kEditPlainInput | (r.noEcho ? kEditPassword : 0u) | (r.noLineEnd ? kEditNoLineEnd : 0u) |
                     (r.digits ? kEditDigitsOnly : 0u) | (r.edit ? kEditKeepContents : 0u) |
                     (r.noColour ? kEditNoColor : 0u);
    if (os::IsConsole(os::kStdIn)) {
      if (EditLine(line, r.longest, flags) < 0) return 0;
    } else if (ReadLine(os::kStdIn, line, r.longest, false) == 0) {
      return 0;
    }
    SetEnvVar(r.name + "=" + line);
    return 0;
  }
  const int key = ReadOneKey(r, until);
  if (key == -2) {
    if (!r.prompt.empty()) NewLine();
    return 0;
  }
  if (key == -1) {
    TheShell().lastResult = 2;  // the end of redirected input
    return 2;
  }
  std::string value = key <= 255 ? std::string(1, static_cast<char>(key)) : "@" + std::to_string(key & 0xFF);
  if (!r.noLineEnd) NewLine();
  SetEnvVar(r.name + "=" + value);
  return 0;
}

}  // namespace kesh
