// History recall on the command line: Up, Down, Ctrl+E and Ctrl+D with prefix
// matching and wrap-around, F3, Ctrl+K, and the history and directory windows.
#include "config/options.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "editor/line_editor.h"
#include "editor/popup.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh {
namespace {

std::string_view RecallPrefix(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool ContinuesRecall(int key) { return key == keys::kUp || key == keys::kDown || key == keys::kCtrlD; }

// Is position an entry's start (not the start plus one of a run-again mark)?
bool EntryStart(const StringList& list, std::size_t position) {
  return position == 0 || (position < list.Size() && list.Data()[position - 1] == '\0');
}

std::size_t PositionOf(const StringList& list, std::string_view entry) {
  return static_cast<std::size_t>(entry.data() - list.Data());
}

}  // namespace

LineEditor::Outcome LineEditor::Recall(int key) {
  StringList& history = HistoryList();
  if (!CommandLine() || ListEnd(history) == 0 || (key == keys::kCtrlD && text_.empty())) {
    Beep();
    return Outcome::Continue;
  }
  if (key == keys::kF3) {
    CopyRest();
    return Outcome::Continue;
  }
  std::size_t& recall = RecallPosition();
  if (key == keys::kCtrlE) {
    recall = kNoEntry;
    SetText("");
  }
  const std::string prefix(RecallPrefix(text_));
  if (!prefix.empty()) recall = kNoEntry;
  bool inSeries = false;
  for (;;) {
    if (inSeries && key == keys::kCtrlD && recall != kNoEntry) DeleteEntry(history, recall);
    if (!SearchHistory(key, prefix)) return Outcome::Continue;
    bool fromAlias = false;
    const int next = NextKey(fromAlias);
    if (next == kKeyEnd) return Outcome::End;
    if (next == kKeyPaste) return Paste();
    if (!ContinuesRecall(next)) return Dispatch(next, fromAlias);
    key = next;
    inSeries = true;
  }
}

bool LineEditor::SearchHistory(int key, std::string_view prefix) {
  const StringList& history = HistoryList();
  std::size_t& recall = RecallPosition();
  const bool backwards = key != keys::kDown;
  auto step = [&](std::size_t p) { return backwards ? PreviousEntry(history, p) : NextEntry(history, p); };
  const std::size_t first = step(recall);
  for (std::size_t candidate = first; candidate != kNoEntry;) {
    if (EntryMatches(history, candidate, prefix)) {
      SetText(std::string(EntryAt(history, candidate)));
      recall = candidate;
      recalled_ = true;
      return true;
    }
    candidate = step(candidate);
    if (candidate == first) break;
  }
  Beep();
  if (key == keys::kCtrlD) SetText("");
  return false;
}

void LineEditor::CopyRest() {
  const StringList& history = HistoryList();
  const std::size_t latest = PreviousEntry(history, kNoEntry);
  const std::string_view entry = EntryAt(history, latest);
  if (entry.size() <= cursor_) {
    Beep();
    return;
  }
  // From the entry's offset of the cursor, at a character's start.
  std::size_t from = cursor_;
  while (from < entry.size() && (static_cast<unsigned char>(entry[from]) & 0xC0) == 0x80) ++from;
  std::string text = text_.substr(0, cursor_);
  text.append(entry.substr(from));
  SetText(std::move(text));
  RecallPosition() = latest;
  recalled_ = true;
}

void LineEditor::SaveHistory() {
  RecallPosition() = kNoEntry;
  recalled_ = false;
  AddToHistory(text_);
  SetText("");
}

LineEditor::Outcome LineEditor::HistoryWindow() {
  StringList& history = HistoryList();
  std::vector<std::string_view> entries;
  if (CommandLine())
    for (std::string_view entry : ListEntries(history))
      if (StartsWithNoCase(entry, text_)) entries.push_back(entry);
  if (entries.empty()) {
    Beep();
    return Outcome::Continue;
  }
  // The entry after the one run again unchanged, the recalled one, or the last.
  const std::size_t recall = RecallPosition();
  std::size_t selected = entries.size();
  if (recall != kNoEntry) {
    const bool ranAgain = !EntryStart(history, recall);
    const std::size_t start = ranAgain ? recall - 1 : recall;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (PositionOf(history, entries[i]) == start)
        selected = ranAgain ? (i + 1 < entries.size() ? i + 2 : i + 1) : i + 1;
  }
  const SessionOptions& o = Options();
  const auto choice =
      PopupList(o.HistWinTop, o.HistWinLeft, o.HistWinHeight, o.HistWinWidth, entries, selected, " History ");
  if (!choice) return Outcome::Continue;
  const std::size_t position = PositionOf(history, *choice);
  SetText(std::string(*choice));
  RecallPosition() = position;
  recalled_ = true;
  return PopupExitKey() == keys::kEnter ? Accept() : Outcome::Continue;
}

LineEditor::Outcome LineEditor::DirectoryWindow() {
  std::vector<std::string_view> entries;
  if (CommandLine()) entries = ListEntries(DirHistoryList());
  if (entries.empty()) {
    Beep();
    return Outcome::Continue;
  }
  const SessionOptions& o = Options();
  const auto choice =
      PopupList(o.HistWinTop, o.HistWinLeft, o.HistWinHeight, o.HistWinWidth, entries, entries.size(), " Directories ");
  if (!choice) return Outcome::Continue;
  const std::string directory(*choice);
  if (PopupExitKey() == keys::kCtrlEnter) {
    if (text_.size() + directory.size() > max_) {
      Beep();
      return Outcome::Continue;
    }
    text_.insert(cursor_, directory);
    cursor_ += directory.size();
    Redraw();
    return Outcome::Continue;
  }
  ChangeDirectory(directory, true, true);
  return text_.empty() ? Accept() : Outcome::Continue;
}

}  // namespace kesh
