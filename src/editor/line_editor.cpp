// The editor's key loop: keys from pending keystroke-alias text or the key
// source, through the key map, to the editing functions.
#include "editor/line_editor.h"

#include "config/options.h"
#include "core/shell.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "expand/expand.h"
#include "lists/history.h"

namespace kesh {
namespace {

constexpr unsigned kEditorContexts = keys::kAllInput | keys::kCommandLine;
constexpr int kDetachedProcess = 4;

// Gives -1, the view's value for the screen's present colours, when colour is switched off or the
// option is 0. Otherwise only the low byte is kept as the attribute, so 0x11F becomes 0x1F.
int TextAttribute(unsigned flags) {
  const SessionOptions& options = Options();
  if (flags & kEditNoColor) return -1;
  const int colours = (flags & kEditListColors) ? options.ListColors : options.InputColors;
  return colours == 0 ? -1 : colours & 0xFF;
}

// 127 is left out, but 128 to 255 pass, so the bytes of non-ASCII characters count as typed text.
bool Printable(int key) { return key >= 32 && key <= 255 && key != 127; }

}  // namespace

LineEditor::LineEditor(KeySource& keys, ScreenSink& screen, std::string& line, std::size_t max, unsigned flags)
    : keys_(keys),
      screen_(screen),
      line_(line),
      max_(max),
      flags_(flags),
      view_(screen, ViewStyle{(flags & kEditPassword) != 0, TextAttribute(flags)}) {}

bool LineEditor::CommandLine() const { return flags_ & kEditCommandLine; }

void LineEditor::Beep() {
  keys_.Discard();
  screen_.Beep();
}

// Shows nothing while an "@@" alias runs, so its text is built up in text_ without being drawn by
// this method.
void LineEditor::Redraw() {
  if (!runAlias_) view_.Show(text_, cursor_);
}

// A key read ahead goes first and is used once. Resize events are handled here and the read
// repeated, so they never break a recall series or a literal key that is being waited for.
int LineEditor::ReadRawKey() {
  if (pendingKey_) {
    const int key = *pendingKey_;
    pendingKey_.reset();
    return key;
  }
  for (;;) {
    const int key = keys_.ReadKey();
    if (key != kKeyResized) return key;
    view_.Resize(text_, cursor_);
  }
}

// Pending alias text is used up before any key is read. In it, the escape character and the one
// after it become one translated character; an escape character that ends the text stands for
// itself. The cast to unsigned char keeps bytes from 0x80 up from turning negative and passing for
// an event code. Negative codes from the key source are handed back unmapped.
int LineEditor::NextKey(bool& fromAlias) {
  fromAlias = false;
  if (aliasPos_ < aliasText_.size()) {
    fromAlias = true;
    char c = aliasText_[aliasPos_++];
    if (c == Options().EscapeChar && aliasPos_ < aliasText_.size()) c = EscapeTranslation(aliasText_[aliasPos_++]);
    return MapKey(static_cast<unsigned char>(c), kEditorContexts);
  }
  const int key = ReadRawKey();
  return key < 0 ? key : MapKey(key, kEditorContexts);
}

int LineEditor::Run() {
  if (TheShell().process.processType == kDetachedProcess) return 0;
  const SessionOptions& options = Options();
  // The kept contents are cut at max_ bytes, and the cursor starts behind them.
  text_ = (flags_ & kEditKeepContents) ? line_.substr(0, max_) : std::string();
  cursor_ = text_.size();
  insert_ = options.EditMode == 1;
  // A guard rather than a call at the end, because the loop has several returns and an exception
  // may also unwind through it.
  struct ShapeGuard {
    ScreenSink& screen;
    ~ShapeGuard() { screen.RestoreCursorShape(); }
  } shapeGuard{screen_};
  ApplyCursorShape();
  // Begin must come before the first Redraw: it records the screen size and the start position
  // from which Show counts its cells.
  view_.Begin();
  Redraw();
  for (;;) {
    // Tested before a key is read, so an "@@" alias finishes the line by itself instead of waiting
    // for Enter.
    if (runAlias_ && aliasPos_ >= aliasText_.size()) {
      runAlias_ = false;
      return static_cast<int>(Accept() == Outcome::Accept ? text_.size() : 0);
    }
    bool fromAlias = false;
    const int key = NextKey(fromAlias);
    Outcome outcome = Outcome::Continue;
    if (key == kKeyEnd)
      outcome = Outcome::End;
    else if (key == kKeyPaste)
      outcome = Paste();
    else
      outcome = Dispatch(key, fromAlias);
    screen_.Flush();
    switch (outcome) {
      case Outcome::Continue: break;
      case Outcome::Accept: line_ = text_; return static_cast<int>(text_.size());
      case Outcome::Cancel: return kEditCancelled;
      case Outcome::End: return kEditEndOfInput;
    }
  }
}

LineEditor::Outcome LineEditor::Dispatch(int key, bool fromAlias) {
  using namespace keys;
  // The bit marks a key that is to be taken as plain input, so it is stripped and the editing
  // functions below are passed over.
  if (key & kNormalBit) return Other(key & ~kNormalBit, fromAlias);
  switch (key) {
    case kUp:
    case kDown:
    case kCtrlE:
    case kCtrlD:
    case kF3: return Recall(key);
    case kBackspace: Backspace(); break;
    case kDel: Delete(); break;
    case kLeft:
      cursor_ = PreviousCharacter(text_, cursor_);
      Redraw();
      break;
    case kRight:
      cursor_ = NextCharacter(text_, cursor_);
      Redraw();
      break;
    case kHome:
      cursor_ = 0;
      Redraw();
      break;
    case kEnd:
      cursor_ = text_.size();
      Redraw();
      break;
    case kCtrlLeft: WordLeft(false); break;
    case kCtrlL: WordLeft(true); break;
    case kCtrlRight: WordRight(false); break;
    case kCtrlR: WordRight(true); break;
    case kCtrlHome: Erase(0, cursor_); break;
    case kCtrlEnd: Erase(cursor_, text_.size()); break;
    case kIns: ToggleInsert(); break;
    // Saves the line only on the command line and when there is text; otherwise it falls through
    // and acts like Esc.
    case kCtrlK:
      if (CommandLine() && !text_.empty()) {
        SaveHistory();
        break;
      }
      [[fallthrough]];
    case kEsc:
      // Esc cancels only an empty line, and only with kEditListColors; in the other cases it
      // clears the text and editing goes on.
      if ((flags_ & kEditListColors) && text_.empty()) return Outcome::Cancel;
      SetText("");
      break;
    case kCtrlEnter:
      if (CommandLine()) {
        // Forgets the recall position, so the next search starts from no entry instead of beside
        // the one recalled last.
        RecallPosition() = kNoEntry;
        recalled_ = false;
      }
      return Accept();
    case kEnter: return Accept();
    case kF1: Help(); break;
    case kPgUp:
    case kPgDn: return HistoryWindow();
    case kCtrlPgUp:
    case kCtrlPgDn: return DirectoryWindow();
    case kF7:
    case kF8:
    case kF9:
    case kF10: return Complete(key);
    case kAlt255: {
      // The next key is read raw, past the key map and any pending alias text, so that a code
      // which normally edits can be inserted. Codes outside 0 to 255 beep.
      const int literal = ReadRawKey();
      if (literal == kKeyEnd) return Outcome::End;
      if (literal >= 0 && literal <= 255)
        InsertTyped(literal);
      else
        Beep();
      break;
    }
    default: return Other(key, fromAlias);
  }
  return Outcome::Continue;
}

LineEditor::Outcome LineEditor::Other(int key, bool fromAlias) {
  // Alias characters are inserted even when unprintable and never looked up as aliases again, so
  // an alias cannot start itself without end.
  if (fromAlias || Printable(key))
    InsertTyped(key);
  else if (!StartKeystrokeAlias(key))
    Beep();
  return Outcome::Continue;
}

LineEditor::Outcome LineEditor::Paste() {
  std::string text = keys_.ReadPaste();
  // Only the first line is inserted now. "dir\r\ncd" gives text "dir" and rest "cd", since CR LF
  // counts as one line end.
  const std::size_t end = text.find_first_of("\r\n");
  std::string rest;
  if (end != std::string::npos) {
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    rest = text.substr(next);
    text.resize(end);
  }
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') {  // control characters of a paste do nothing
      ++i;
      continue;
    }
    const std::size_t next = NextCharacter(text, i);
    // Whole characters are passed, combining marks included, so none is split. The first one
    // refused ends the insertion; later, shorter ones are not squeezed in after the gap.
    if (!Insert(std::string_view(text).substr(i, next - i))) break;
    i = next;
  }
  Redraw();
  if (end == std::string::npos) return Outcome::Continue;
  // A line end in the paste accepts the line; the rest stays a paste.
  if (!rest.empty()) keys_.PushBackPaste(std::move(rest));
  return Accept();
}

}  // namespace kesh
