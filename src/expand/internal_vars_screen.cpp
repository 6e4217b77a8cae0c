// Internal variables of the screen: colours at the cursor, cursor position,
// screen size and the kind of display.
#include "config/options.h"
#include "core/shell.h"
#include "expand/internal_vars.h"
#include "expand/internal_vars_impl.h"
#include "os/console.h"
#include "os/video_info.h"

namespace kesh {

// For attribute 0x9C, fourBit takes the low nibble 12 and gives "Bri Red". Otherwise bits 3 and 7
// become separate prefixes before colour 4, giving "Bri Bli Red".
std::string ForegroundName(std::uint8_t attribute, bool fourBit) {
  if (fourBit) return std::string(kColourNames[attribute & 0x0F]);
  std::string name;
  if (attribute & 0x08) name += "Bri ";
  if (attribute & 0x80) name += "Bli ";
  return name + std::string(kColourNames[attribute & 0x07]);
}

// Blink is left to ForegroundName: for 0x9C the upper nibble 9 gives "Bri Blu" with fourBit, but
// only 1, "Blu", without it.
std::string BackgroundName(std::uint8_t attribute, bool fourBit) {
  return std::string(kColourNames[fourBit ? (attribute >> 4) & 0x0F : (attribute >> 4) & 0x07]);
}

namespace internal_vars {
namespace {

// The process type that ProcessType names "AVIO"; the two must keep the same number.
constexpr int kWindowedSession = 2;

std::uint8_t AttributeAtCursor() {
  int row = 0, column = 0;
  os::GetCursor(row, column);
  return os::ReadCell(row, column).attribute;
}

bool FourBitColours() { return Options().BrightBG != 0 || TheShell().process.processType == kWindowedSession; }

Value Number(int n) { return std::to_string(n); }

}  // namespace

Value Background() { return BackgroundName(AttributeAtCursor(), FourBitColours()); }
Value Foreground() { return ForegroundName(AttributeAtCursor(), FourBitColours()); }

Value CursorColumn() {
  int row = 0, column = 0;
  os::GetCursor(row, column);
  return Number(column);
}

Value CursorRow() {
  int row = 0, column = 0;
  os::GetCursor(row, column);
  return Number(row);
}

Value ScreenColumnCount() { return Number(os::ScreenColumns()); }
// A row count set in the options wins; zero there means the screen is asked.
Value ScreenRowCount() { return Number(Options().ScreenRows ? Options().ScreenRows : os::ScreenRows()); }
Value Monitor() { return std::string(os::MonochromeDisplay() ? "mono" : "color"); }

Value Video() {
  static constexpr std::string_view kAdapters[] = {"mono", "cga", "ega", "vga", "", "", "", "8514", "IA/A", "xga"};
  int type = os::VideoAdapterType();
  // A type outside the table counts as "vga", which also keeps the index within the ten entries.
  if (type < 0 || type > 9) type = 3;
  return std::string(kAdapters[type]);
}

}  // namespace internal_vars
}  // namespace kesh
