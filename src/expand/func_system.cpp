// Variable functions on the system: @dosmem, @exec, @readscr, @rexx and @select.
#include <vector>

#include "core/commands.h"
#include "core/launch.h"
#include "core/format.h"
#include "core/messages.h"
#include "editor/popup.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/console.h"
#include "os/files.h"
#include "os/memory_info.h"
#include "text/ascii.h"

namespace kesh::functions {
namespace {

// Exec cuts its argument to this many characters before running it, so anything past the 255th is
// dropped without an error.
constexpr std::size_t kExecMax = 255;
constexpr int kReadScreenMax = 509;
// Budget for the text Select holds in memory. Each line is charged its length plus one, so even
// empty lines use it up and a file of blank lines cannot grow the list without end.
constexpr std::size_t kSelectTextMax = 65265;
constexpr std::size_t kTitleMax = 79;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The piece of text up to its first comma; text moves past the comma.
std::string_view TakeField(std::string_view& text) {
  // Without a comma the whole text is the field and text becomes empty, so later calls give empty
  // fields. Select relies on this: a missing coordinate turns into an empty field, which
  // ScanNumber answers with nothing.
  const std::size_t comma = FindArgumentComma(text);
  const std::string_view field = text.substr(0, comma);
  text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  return Trimmed(field);
}

// Tells a signed number from a plain one, which the scanned value alone cannot: "+3" and "3" both
// read as 3. ReadScr asks this for the row and the column separately.
bool Relative(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at < text.size() && (text[at] == '+' || text[at] == '-');
}

}  // namespace

int DosMem(Call& call) {
  // The false means truncate, so the figure never shows more memory than was reported as
  // available.
  call.result = ScaledNumber(os::ReadMemoryFigures().availableBytes, NthArg(call.argument, 0), false);
  return 0;
}

int Exec(Call& call) {
  // The result is the number returned by the command, written as text. Exec itself returns 0
  // whatever that number is, so a failing command is not an error of the function.
  call.result = std::to_string(ProcessCountedText(call.argument.substr(0, kExecMax)));
  return 0;
}

// Row, column (blanks or commas between them) and length; a row or column
// written with "+" or "-" counts from the cursor's.
int ReadScr(Call& call) {
  std::int64_t row = 0, columnAt = 0, column = 0, length = 0;
  // columnAt receives the position where the column begins, so that its sign can be looked up
  // afterwards.
  if (Scan(call.argument, "%d %*[,] %n%d %*[,] %d", &row, &columnAt, &column, &length) < 3) return kInvalidParameter;
  int cursorRow = 0, cursorColumn = 0;
  os::GetCursor(cursorRow, cursorColumn);
  // The scan has already applied the sign, so adding the cursor is enough: "-2" with the cursor on
  // row 10 gives row 8.
  if (Relative(call.argument, 0)) row += cursorRow;
  if (Relative(call.argument, static_cast<std::size_t>(columnAt))) column += cursorColumn;
  // Checked after the cursor is added, because only the final position has to lie on the screen.
  // Rows and columns count from 0.
  if (row < 0 || row >= os::ScreenRows() || column < 0 || column >= os::ScreenColumns()) return kInvalidParameter;
  const int count = static_cast<int>(std::min<std::int64_t>(length, kReadScreenMax));
  // Reading stops at the right edge and does not wrap: column 75 of an 80-column screen with
  // length 10 gives 5 characters. A length of 0 or less gives an empty result.
  for (int i = 0; i < count && column + i < os::ScreenColumns(); ++i)
    call.result += os::ReadCell(static_cast<int>(row), static_cast<int>(column) + i).ch;
  return 0;
}

int Rexx(Call& call) { return RunRexxText(call.argument, call.result); }

int Select(Call& call) {
  std::string_view rest = call.argument;
  const std::string name(TakeField(rest));
  std::optional<std::int64_t> corner[4];
  // Takes the four fields in the order top, left, bottom, right. What is left in rest is the
  // title, which is not split again and may therefore contain commas.
  for (auto& value : corner) value = ScanNumber(TakeField(rest), "%d");
  for (const auto& value : corner)
    if (!value) return kInvalidParameter;
  const int top = static_cast<int>(*corner[0]), left = static_cast<int>(*corner[1]);
  const int bottom = static_cast<int>(*corner[2]), right = static_cast<int>(*corner[3]);
  // The popup gets bottom - top - 1 and right - left - 1 as its size, so a difference of 2 is the
  // smallest that leaves room: 5 and 7 give 1.
  if (bottom - top < 2 || right - left < 2) return kInvalidParameter;
  const std::string title(Trimmed(rest).substr(0, kTitleMax));

  // Takes over only a handle opened here. For CON it stays empty, so standard input is never
  // handed to it.
  os::OwnedHandle owned;
  os::Handle handle = os::kStdIn;
  if (!EqualNoCase(name, "CON")) {
    const auto full = MakeFullPath(name, false);
    if (!full) return -1;
    if (os::KindOfName(*full) == os::NameKind::Pipe) return kInvalidParameter;
    if (const int error = os::OpenFile(*full, os::OpenMode::Read, handle)) return error;
    owned = os::OwnedHandle(handle);
  }
  std::vector<std::string> lines;
  std::size_t stored = 0;
  for (std::string line; ReadLine(handle, line, kLineMax, false) > 0;) {
    stored += line.size() + 1;
    // Tested before the line is stored, so the limit is never passed. Too much input fails the
    // whole call instead of showing a shortened list.
    if (stored > kSelectTextMax) return kNotEnoughMemory;
    lines.push_back(line);
  }
  owned.Reset();
  // Reported with the reference, like the function's other errors.
  if (lines.empty()) return kFileIsEmpty;
  // The views point into lines, which must stay unchanged until the popup has returned.
  std::vector<std::string_view> views(lines.begin(), lines.end());
  // Leaving the popup without a choice is no error: the result stays empty and the function
  // returns 0.
  if (const auto chosen = PopupList(top, left, bottom - top - 1, right - left - 1, views, 1, title))
    call.result = *chosen;
  return 0;
}

}  // namespace kesh::functions
