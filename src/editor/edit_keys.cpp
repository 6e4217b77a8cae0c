// The editing functions: inserting and overstriking, deleting, word moves,
// insert mode and its cursor shape, accepting the line, help.
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/startup.h"
#include "editor/editor.h"
#include "editor/line_editor.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "os/console.h"
#include "syscmds/help_texts.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace kesh {
namespace {

// Takes an int so that the negative codes of ReadKey and the extended keys above 255 fail the
// range test too.
bool IsContinuation(int c) { return c >= 0x80 && c <= 0xBF; }

// How many bytes must follow a lead byte: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3. Bytes that
// cannot begin a UTF-8 character give 0, as does every byte under code page 437.
std::size_t Utf8Continuations(int lead) {
  if (os::CodePage437() || lead < 0xC2 || lead > 0xF4) return 0;
  return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
}

}  // namespace

// Puts one character at the cursor, or beeps and returns false with the line unchanged. Redrawing
// is left to the caller.
bool LineEditor::Insert(std::string_view character) {
  if ((flags_ & kEditDigitsOnly) && !(character.size() == 1 && IsDigit(character[0]))) {
    Beep();
    return false;
  }
  const bool atEnd = cursor_ >= text_.size();
  std::size_t replaced = 0;
  // Overstriking replaces a whole character, however many bytes it has; at the end of the line
  // there is nothing to replace, so it appends.
  if (!insert_ && !atEnd) replaced = NextCharacter(text_, cursor_) - cursor_;
  // The limit counts bytes after the replacement: in a full line of 10, a one-byte character can
  // overstrike another, but a two-byte one would make 11 and is refused.
  if (text_.size() - replaced + character.size() > max_) {
    Beep();
    return false;
  }
  text_.replace(cursor_, replaced, character);
  cursor_ += character.size();
  return true;
}

void LineEditor::InsertTyped(int key) {
  if (key < 0 || key > 255) {
    Beep();
    return;
  }
  std::string character(1, static_cast<char>(key));
  // The bytes of one UTF-8 character arrive as keys of their own.
  for (std::size_t i = Utf8Continuations(key); i > 0; --i) {
    if (aliasPos_ < aliasText_.size()) {
      // A byte that does not continue the character stays in the alias text, since aliasPos_ has
      // not moved past it.
      if (!IsContinuation(static_cast<unsigned char>(aliasText_[aliasPos_]))) break;
      character += aliasText_[aliasPos_++];
      continue;
    }
    const int next = ReadRawKey();
    if (!IsContinuation(next)) {
      // This key was read only to look ahead; it is kept as pending so that it is not lost.
      pendingKey_ = next;
      break;
    }
    character += static_cast<char>(next);
  }
  // Bytes that make no UTF-8 character (binary garbage) are refused.
  std::size_t length = 0;
  if (key >= 0x80 && !os::CodePage437() && (DecodeUtf8(character, 0, length) < 0 || length != character.size())) {
    Beep();
    return;
  }
  if (Insert(character)) Redraw();
}

// Removes the bytes from from up to to and leaves the cursor at the gap. from must not exceed to,
// or the unsigned length would wrap.
void LineEditor::Erase(std::size_t from, std::size_t to) {
  text_.erase(from, to - from);
  cursor_ = from;
  Redraw();
}

void LineEditor::SetText(std::string text) {
  text_ = std::move(text);
  // This path does not go through Insert, so the limit is applied here.
  if (text_.size() > max_) text_.resize(max_);
  cursor_ = text_.size();
  Redraw();
}

void LineEditor::Backspace() {
  if (cursor_ > 0) Erase(PreviousCharacter(text_, cursor_), cursor_);
}

void LineEditor::Delete() {
  if (cursor_ < text_.size()) Erase(cursor_, NextCharacter(text_, cursor_));
}

// Skips blanks, then the word before them: in "copy one  " the cursor goes from 10 over the blanks
// to 8 and on to 5.
void LineEditor::WordLeft(bool erase) {
  std::size_t p = cursor_;
  while (p > 0 && IsBlank(text_[p - 1])) --p;
  while (p > 0 && !IsBlank(text_[p - 1])) --p;
  if (erase) {
    Erase(p, cursor_);
  } else {
    cursor_ = p;
    Redraw();
  }
}

// Goes to the start of the next word: in "copy one two" from 6 to 9. Erasing instead removes "ne "
// and leaves "copy otwo".
void LineEditor::WordRight(bool erase) {
  std::size_t p = cursor_;
  while (p < text_.size() && !IsBlank(text_[p])) ++p;
  while (p < text_.size() && IsBlank(text_[p])) ++p;
  if (erase) {
    Erase(cursor_, p);
  } else {
    cursor_ = p;
    Redraw();
  }
}

void LineEditor::ApplyCursorShape() {
  const SessionOptions& options = Options();
  // A value of -1 in either option leaves the cursor shape alone in both modes.
  if (options.CursorIns == -1 || options.CursorOver == -1) return;
  screen_.SetCursorShape(insert_ ? options.CursorIns : options.CursorOver);
}

void LineEditor::ToggleInsert() {
  insert_ = !insert_;
  ApplyCursorShape();
}

LineEditor::Outcome LineEditor::Accept() {
  // The cursor moves behind the text first, so that the line end does not break into a line that
  // wraps over several rows.
  view_.MoveToEnd();
  screen_.RestoreCursorShape();
  if (!(flags_ & kEditNoLineEnd)) screen_.LineEnd();
  screen_.Flush();
  if (CommandLine()) {
    std::size_t& recall = RecallPosition();
    // The history position survives only when a recalled line is accepted unchanged, and then
    // moves on by one. The kNoEntry test comes before EntryAt, so that value is never looked up.
    if (Options().HistCopy || !recalled_ || recall == kNoEntry) {
      recall = kNoEntry;
    } else if (EntryAt(ListSnapshot(HistoryList()).List(), recall) == text_) {
      ++recall;  // run again unchanged: not stored again
    } else {
      recall = kNoEntry;
    }
  }
  line_ = text_;
  return Outcome::Accept;
}

void LineEditor::Help() {
  if (!CommandLine()) {
    Beep();
    return;
  }
  const int index = FindCommandByName("HELP");
  if (index < 0) {
    Beep();
    return;
  }
  std::size_t start = 0;
  while (start < text_.size() && IsBlank(text_[start])) ++start;
  std::size_t end = start;
  while (end < text_.size() && !IsBlank(text_[end])) ++end;
  view_.MoveToEnd();
  screen_.LineEnd();
  screen_.Flush();
  // A word's short help appears below the line being edited; an empty line
  // gets what HELP alone gives (the help book).
  const std::string_view word = std::string_view(text_).substr(start, end - start);
  if (word.empty()) {
    const CommandEntry& help = CommandAt(index);
    BuildArgs(help.name, word, help.handler, help.flags);
  } else {
    ShowHelpTopic(word);
  }
  FlushOutput();
  ShowPrompt();
  FlushOutput();
  // Output and a new prompt have moved the cursor, so the view starts afresh here before drawing;
  // text_ and cursor_ are untouched and the line reappears as it was.
  view_.Begin();
  Redraw();
}

}  // namespace kesh
