// File-name completion on the command line: F9 and F8 step through the
// matches, F10 adds the next one after a blank, F7 offers them in a window.
#include <algorithm>
#include <utility>

#include "config/options.h"
#include "editor/completion_matches.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "editor/line_editor.h"
#include "editor/popup.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxWord = 260;

bool Delimiter(char c) {
  static constexpr std::string_view kStops = "()|<> \t;,`+=";
  return static_cast<unsigned char>(c) < '!' || c == Options().SwitchChar || kStops.find(c) != std::string_view::npos;
}

// The word to complete: left from the cursor to a delimiter (a quoted part
// whole), then right to the next delimiter outside double quotes. Its start
// and end.
std::pair<std::size_t, std::size_t> WordAround(const std::string& text, std::size_t cursor) {
  std::size_t start = cursor;
  if (std::count(text.begin(), text.begin() + static_cast<long>(cursor), '"') % 2 != 0) {
    start = text.rfind('"', cursor - 1);
  } else {
    while (start > 0) {
      const char c = text[start - 1];
      if (c == '"' && start >= 2 && text.rfind('"', start - 2) != std::string::npos) {
        start = text.rfind('"', start - 2);
        continue;
      }
      if (Delimiter(c)) break;
      --start;
    }
  }
  std::size_t end = start;
  for (bool quoted = false; end < text.size(); ++end) {
    if (text[end] == '"')
      quoted = !quoted;
    else if (!quoted && Delimiter(text[end]))
      break;
  }
  return {start, end};
}

bool ContinuesCompletion(int key) { return key == keys::kF8 || key == keys::kF9 || key == keys::kF10; }

}  // namespace

LineEditor::Outcome LineEditor::Complete(int key) {
  if (!CommandLine() || key == keys::kF8) {
    Beep();  // F8 steps back only inside a series
    return Outcome::Continue;
  }
  // Plain variables, not a structured binding: the lambda below captures them.
  const auto word = WordAround(text_, cursor_);
  std::size_t start = word.first;
  std::size_t end = word.second;
  std::string pattern = text_.substr(start, end - start);
  std::erase(pattern, '"');
  if (pattern.size() > kMaxWord) {
    Beep();
    return Outcome::Continue;
  }
  const bool firstWord = text_.find_first_not_of(" \t") >= start;
  std::vector<std::string> matches = CompletionMatches({pattern, firstWord, key == keys::kF10});
  // Matches that would overfill the line end the list.
  const std::size_t room = max_ - (text_.size() - (end - start));
  for (std::size_t i = 0; i < matches.size(); ++i)
    if (matches[i].size() >= room) {
      matches.resize(i);
      break;
    }
  if (matches.empty()) {
    Beep();
    return Outcome::Continue;
  }
  auto replace = [&](const std::string& with) {
    text_.replace(start, end - start, with);
    end = start + with.size();
    cursor_ = end;
    Redraw();
  };
  if (key == keys::kF7) {
    std::vector<std::string_view> views(matches.begin(), matches.end());
    const SessionOptions& o = Options();
    const auto choice =
        PopupList(o.HistWinTop, o.HistWinLeft, o.HistWinHeight, o.HistWinWidth, views, 1, " Filenames ");
    if (choice) replace(std::string(*choice));
    return Outcome::Continue;
  }
  std::size_t index = 0;
  replace(matches[0]);
  for (;;) {
    bool fromAlias = false;
    const int next = NextKey(fromAlias);
    if (next == kKeyEnd) return Outcome::End;
    if (next == kKeyPaste) return Paste();
    if (!ContinuesCompletion(next)) return Dispatch(next, fromAlias);
    if (next == keys::kF8) {
      if (index == 0) {
        Beep();
        continue;
      }
      replace(matches[--index]);
    } else if (index + 1 >= matches.size()) {
      Beep();
    } else if (next == keys::kF10) {
      if (text_.size() + 1 + matches[index + 1].size() > max_) {
        Beep();
        continue;
      }
      text_.insert(end, " ");
      start = end + 1;
      end = start;
      replace(matches[++index]);
    } else {
      replace(matches[++index]);
    }
  }
}

}  // namespace kesh
