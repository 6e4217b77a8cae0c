// The console's keyboard and screen as the line editor's key source and sink.
#include <utility>

#include "config/options.h"
#include "core/breaks.h"
#include "editor/edit_io.h"
#include "editor/editor.h"
#include "os/console.h"
#include "os/keyboard.h"

namespace kesh {
namespace {

class ConsoleKeys : public KeySource {
 public:
  ConsoleKeys() { os::EnterEditingModes(); }
  // Raw mode stays on (keys typed ahead while a command runs are not echoed
  // into its output); a program gets the terminal's own modes back.
  ~ConsoleKeys() override { os::LeaveEditingModes(); }

  int ReadKey() override {
    if (pastePending_) return kKeyPaste;
    for (;;) {
      const int key = os::ReadEditorKey();
      switch (key) {
        case os::kKeyInterrupted: BreakCheck(); continue;  // a break unwinds from here
        case os::kKeyResizedEvent: return kKeyResized;
        case os::kKeyPasteEvent:
          paste_ = os::ReadPastedText();
          pastePending_ = true;
          return kKeyPaste;
        default: return key < 0 ? kKeyEnd : key;
      }
    }
  }
  std::string ReadPaste() override {
    pastePending_ = false;
    return std::exchange(paste_, {});
  }
  void Discard() override { os::FlushKeyboard(); }
  // Back to the keyboard's own queue, marked as a paste: the next line's
  // editor (another key source) reads it.
  void PushBackPaste(std::string text) override { os::PushBackKeyBytes("\x1b[200~" + text + "\x1b[201~"); }

 private:
  std::string paste_;
  bool pastePending_ = false;
};

class ConsoleScreen : public ScreenSink {
 public:
  int Rows() override {
    const int rows = Options().ScreenRows;
    return rows > 0 ? rows : os::ScreenRows();
  }
  int Columns() override { return os::ScreenColumns(); }
  void GetCursor(int& row, int& column) override { os::GetCursor(row, column); }
  void QueryCursor(int& row, int& column) override {
    os::SyncCursorFromTerminal();
    os::GetCursor(row, column);
  }
  void MoveCursor(int row, int column) override { os::SetCursor(row, column); }
  void Write(std::string_view text, int attribute) override {
    if (attribute < 0) {
      os::ConsoleWrite(text);
      return;
    }
    const std::uint8_t present = os::CurrentAttribute();
    os::ConsoleWrite(os::AttributeSequence(static_cast<std::uint8_t>(attribute)) + std::string(text) +
                     os::AttributeSequence(present));
  }
  void LineEnd() override { os::ConsoleWrite("\r\n"); }
  void ClearToEnd() override { os::ConsoleWrite("\x1b[J"); }
  void SetCursorShape(int percent) override { os::SetCursorShape(percent); }
  void RestoreCursorShape() override { os::ResetCursorShape(); }
  void Beep() override { ErrorBeep(); }
};

}  // namespace

ConsoleIo MakeConsoleIo() { return ConsoleIo{std::make_unique<ConsoleKeys>(), std::make_unique<ConsoleScreen>()}; }

}  // namespace kesh
