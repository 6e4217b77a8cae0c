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

// Drops leading blanks, so "  di" searches for "di" and a blank line gives an empty prefix.
std::string_view RecallPrefix(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool ContinuesRecall(int key) { return key == keys::kUp || key == keys::kDown || key == keys::kCtrlD; }

// Is position an entry's start (not the start plus one of a run-again mark)?
bool EntryStart(const StringList& list, std::size_t position) {
  return position == 0 || (position < list.Size() && list.Data()[position - 1] == '\0');
}

// Pointer arithmetic, so entry must be a view into this very list's data, not a copy of the text.
std::size_t PositionOf(const StringList& list, std::string_view entry) {
  return static_cast<std::size_t>(entry.data() - list.Data());
}

// A window's entries, read from one consistent copy of a list another shell
// may be changing, with their positions in the list so that Ctrl+D in the
// window deletes the same entry from the list.
class WindowEntries {
 public:
  explicit WindowEntries(StringList& list) : list_(list), snapshot_(list) {}
  const StringList& Copy() const { return snapshot_.List(); }
  std::vector<std::string_view>& Texts() { return texts_; }
  void Add(std::string_view entry) {
    texts_.push_back(entry);
    positions_.push_back(PositionOf(Copy(), entry));
  }
  // The list position of an entry the window returned.
  std::size_t PositionOfChoice(std::string_view choice) const {
    for (std::size_t i = 0; i < texts_.size(); ++i)
      if (texts_[i].data() == choice.data()) return positions_[i];
    return kNoEntry;
  }
  // Deletes entry index from the list; the window drops it from Texts().
  PopupRemove Remover() {
    return [this](std::size_t index) {
      DeleteEntry(list_, positions_[index]);
      const std::size_t length = texts_[index].size() + 1;
      positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(index));
      for (std::size_t i = index; i < positions_.size(); ++i) positions_[i] -= length;
    };
  }

 private:
  StringList& list_;
  ListSnapshot snapshot_;
  std::vector<std::string_view> texts_;
  std::vector<std::size_t> positions_;
};

}  // namespace

LineEditor::Outcome LineEditor::Recall(int key) {
  StringList& history = HistoryList();
  if (!CommandLine() || ListEnd(ListSnapshot(history).List()) == 0 || (key == keys::kCtrlD && text_.empty())) {
    Beep();
    return Outcome::Continue;
  }
  if (key == keys::kF3) {
    CopyRest();
    return Outcome::Continue;
  }
  std::size_t& recall = RecallPosition();
  if (key == keys::kCtrlE) {
    // Ctrl+E drops both the typed prefix and the old position, so it finds the latest entry.
    recall = kNoEntry;
    SetText("");
  }
  // Copied once, before the search replaces the line. After typing "di", each further Up still
  // looks for "di" although the line now holds a whole entry. A prefix also restarts the search
  // from no entry.
  const std::string prefix(RecallPrefix(text_));
  if (!prefix.empty()) recall = kNoEntry;
  bool inSeries = false;
  for (;;) {
    // The first Ctrl+D only finds an entry; one that follows in the series deletes the entry shown
    // and then looks for an earlier match.
    if (inSeries && key == keys::kCtrlD && recall != kNoEntry) DeleteEntry(history, recall);
    if (!SearchHistory(key, prefix)) return Outcome::Continue;
    bool fromAlias = false;
    const int next = NextKey(fromAlias);
    if (next == kKeyEnd) return Outcome::End;
    if (next == kKeyPaste) return Paste();
    // The key that ends the series has already been read, so it is carried out here and its
    // outcome becomes this call's.
    if (!ContinuesRecall(next)) return Dispatch(next, fromAlias);
    key = next;
    inSeries = true;
  }
}

bool LineEditor::SearchHistory(int key, std::string_view prefix) {
  // A fresh copy for each search, as the list may have changed since the last key, by Ctrl+D or by
  // another shell.
  const ListSnapshot snapshot(HistoryList());
  const StringList& history = snapshot.List();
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
    // Coming back to the first candidate means that the search has gone all the way round without
    // a match.
    if (candidate == first) break;
  }
  Beep();
  // Keeps the line from still showing an entry that Ctrl+D has just deleted when no other matches.
  if (key == keys::kCtrlD) SetText("");
  return false;
}

// Keeps the line up to the cursor and takes the rest from the latest entry at the same byte
// offset: "move" with the cursor at 4 and "copy a b" give "move a b". Anything behind the cursor
// is replaced. Recall has already checked that the history is not empty.
void LineEditor::CopyRest() {
  const ListSnapshot snapshot(HistoryList());
  const StringList& history = snapshot.List();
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

// Stores the line without running it, then starts over with an empty one and no recall position.
void LineEditor::SaveHistory() {
  RecallPosition() = kNoEntry;
  recalled_ = false;
  AddToHistory(text_);
  SetText("");
}

LineEditor::Outcome LineEditor::HistoryWindow() {
  WindowEntries window(HistoryList());
  // A reference, not a copy: the window erases from this vector while the remover keeps the
  // positions in step with it.
  std::vector<std::string_view>& entries = window.Texts();
  if (CommandLine())
    for (std::string_view entry : ListEntries(window.Copy()))
      if (StartsWithNoCase(entry, text_)) window.Add(entry);
  if (entries.empty()) {
    Beep();
    return Outcome::Continue;
  }
  // The entry after the one run again unchanged, the recalled one, or the last.
  const std::size_t recall = RecallPosition();
  // Counted from 1, so this is the last entry. It stays selected when the recalled entry is not
  // among those listed.
  std::size_t selected = entries.size();
  if (recall != kNoEntry) {
    const bool ranAgain = !EntryStart(window.Copy(), recall);
    const std::size_t start = ranAgain ? recall - 1 : recall;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (PositionOf(window.Copy(), entries[i]) == start)
        selected = ranAgain ? (i + 1 < entries.size() ? i + 2 : i + 1) : i + 1;
  }
  const SessionOptions& o = Options();
  const auto choice = PopupList(o.HistWinTop, o.HistWinLeft, o.HistWinHeight, o.HistWinWidth, entries, selected,
                                " History ", window.Remover());
  if (!choice) return Outcome::Continue;
  // Already adjusted for entries deleted in the window, so it fits the list as the deletions left
  // it.
  const std::size_t position = window.PositionOfChoice(*choice);
  SetText(std::string(*choice));
  RecallPosition() = position;
  recalled_ = true;
  return PopupExitKey() == keys::kEnter ? Accept() : Outcome::Continue;
}

LineEditor::Outcome LineEditor::DirectoryWindow() {
  WindowEntries window(DirHistoryList());
  std::vector<std::string_view>& entries = window.Texts();
  if (CommandLine())
    for (std::string_view entry : ListEntries(window.Copy())) window.Add(entry);
  if (entries.empty()) {
    Beep();
    return Outcome::Continue;
  }
  const SessionOptions& o = Options();
  const auto choice = PopupList(o.HistWinTop, o.HistWinLeft, o.HistWinHeight, o.HistWinWidth, entries, entries.size(),
                                " Directories ", window.Remover());
  if (!choice) return Outcome::Continue;
  const std::string directory(*choice);
  if (PopupExitKey() == keys::kCtrlEnter) {
    // A directory that would exceed the limit is refused whole rather than cut to a different
    // path.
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
  // After Enter an empty line is accepted, which ends the edit; text already typed stays for
  // further editing.
  return text_.empty() ? Accept() : Outcome::Continue;
}

}  // namespace kesh
