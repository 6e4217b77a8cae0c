// One call of the line editor: the text, the cursor, insert mode, pending
// keystroke-alias text, the recall and completion series, and the view.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_io.h"
#include "editor/line_view.h"

namespace kesh {

class LineEditor {
 public:
  LineEditor(KeySource& keys, ScreenSink& screen, std::string& line, std::size_t max, unsigned flags);
  // The length of the accepted line, kEditEndOfInput or kEditCancelled.
  int Run();

 private:
  enum class Outcome { Continue, Accept, Cancel, End };

  // Keys.
  int NextKey(bool& fromAlias);
  int ReadRawKey();
  Outcome Dispatch(int key, bool fromAlias);
  Outcome Other(int key, bool fromAlias);
  Outcome Paste();

  // Editing (edit_keys.cpp).
  bool Insert(std::string_view character);
  void InsertTyped(int key);
  void Backspace();
  void Delete();
  void WordLeft(bool erase);
  void WordRight(bool erase);
  void SetText(std::string text);
  void Erase(std::size_t from, std::size_t to);
  void ToggleInsert();
  void ApplyCursorShape();
  Outcome Accept();
  void Help();
  void Redraw();

  // History (recall.cpp).
  Outcome Recall(int key);
  bool SearchHistory(int key, std::string_view prefix);
  void CopyRest();
  Outcome HistoryWindow();
  Outcome DirectoryWindow();
  void SaveHistory();

  // Completion (completion.cpp).
  Outcome Complete(int key);

  // Keystroke aliases (keystroke_alias.cpp).
  bool StartKeystrokeAlias(int key);

  void Beep();
  bool CommandLine() const;

  KeySource& keys_;
  ScreenSink& screen_;
  std::string& line_;
  std::size_t max_;
  unsigned flags_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = true;
  LineView view_;
  std::string aliasText_;  // pending keystroke-alias text
  std::size_t aliasPos_ = 0;
  bool runAlias_ = false;          // an "@@" alias: accept once its text is used up
  bool recalled_ = false;          // the line holds a recalled entry
  std::optional<int> pendingKey_;  // a key read ahead and not used yet
};

}  // namespace kesh
