// START's option words. The session types without a Linux meaning (/FS /WIN
// /PM /DOS /I /ICON= /INV /MAX /MIN /POS=) are accepted and ignored; /POS=
// must still hold four numbers.
#include "syscmds/start_options.h"

#include <cstdio>

#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "os/errors.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// ReadStartOptions walks the text from the left, taking one quoted title and any switch words, and
// stops at the first thing that is neither. ApplyWord records each switch in the StartOptions,
// using IsPosition to check the /POS= value. Later words override earlier ones where they set the
// same field, as /B and /F do.
bool IsPosition(std::string_view value) {
  unsigned x = 0, y = 0, cx = 0, cy = 0;
  char rest = 0;
  const std::string text(value);
  // The final %c catches trailing text: "1,2,3,4" converts four fields and passes, "1,2,3,4x"
  // converts five and fails.
  return std::sscanf(text.c_str(), "%u,%u,%u,%u%c", &x, &y, &cx, &cy, &rest) == 4;
}

// false for an unknown word.
bool ApplyWord(const std::string& word, StartOptions& o) {
  // Whole words are tested before the first-letter rules for B and F, so /FS is ignored instead of
  // clearing background.
  const std::string w = UpperCopy(word);
  if (w == "C")
    o.close = true;
  else if (w == "K")
    o.keep = true;
  else if (w == "WAIT")
    o.wait = true;
  else if (w == "N")
    o.direct = true;
  else if (w == "PGM")
    o.programNext = true;
  else if (w == "L" || w == "LA" || w == "LH")
    o.loadSwitch = "/" + w + " ";
  else if (w == "FS" || w == "WIN" || w == "PM" || w == "I" || w == "INV" || w == "MAX" || w == "MIN" ||
           w.starts_with("DOS") || w.starts_with("ICON="))
    return true;
  else if (w.starts_with("POS="))
    return IsPosition(std::string_view(w).substr(4));
  else if (!w.empty() && w[0] == 'B')
    o.background = true;
  else if (!w.empty() && w[0] == 'F')
    o.background = false;
  else
    return false;
  return true;
}

}  // namespace

std::size_t ReadStartOptions(std::string& text, StartOptions& options) {
  bool titleSeen = false;
  std::size_t pos = 0;
  for (;;) {
    pos = text.find_first_not_of(" \t", pos);
    // Options without a command give the text's length, which the caller can tell from npos, the
    // error result.
    if (pos == std::string::npos) return text.size();
    if (text[pos] == '"') {
      // A second quoted string belongs to the command, such as a quoted program name after the
      // title.
      if (titleSeen) return pos;
      titleSeen = true;
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close;
      // Without a closing quote the title runs to the end of the text; either way it is cut to 60
      // characters.
      options.title = text.substr(pos + 1, std::min<std::size_t>(end - pos - 1, 60));
      pos = end == text.size() ? end : end + 1;
      continue;
    }
    if (text[pos] != Options().SwitchChar) return pos;
    std::size_t end = text.find_first_of(" \t", pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos + 1, end - pos - 1);
    if (!ApplyWord(word, options)) {
      ReportError(os::kErrorInvalidParameter, text.substr(pos, end - pos));
      return std::string::npos;
    }
    pos = end;
  }
}

}  // namespace kesh
