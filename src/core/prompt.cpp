// The prompt: the PROMPT variable (or "[$p]") with its "$" codes.
#include <cctype>

#include "config/options.h"
#include "core/format.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "core/startup.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "lists/lists.h"
#include "os/console.h"
#include "os/files.h"
#include "os/paths.h"

namespace kesh {
namespace {

constexpr std::string_view kStatusLine =
    "  OS/2     Ctrl+Esc = Window List                             Type HELP = help  ";
constexpr std::uint8_t kStatusColour = 31;

std::string DriveAndDirectory(char drive) { return std::string{drive, ':'} + os::CurrentDirectory(drive); }

// The time without its seconds (" 1:23:45p" becomes " 1:23p").
std::string WithoutSeconds(std::string time) {
  // Eight characters is the shortest text that still holds seconds: "13:23:45" becomes "13:23".
  // Anything shorter comes back unchanged, which also keeps the erase from starting past the end.
  if (time.size() >= 8) time.erase(5, 3);
  return time;
}

// Buffered output is flushed first because the cells are written straight to the screen. A cursor
// still on row 0 then moves to row 1, same column, so that the text that follows does not
// overwrite the status line.
void DrawStatusLine() {
  if (!os::IsConsole(os::kStdOut)) return;
  FlushOutput();
  os::WriteCells(0, 0, kStatusLine, kStatusColour);
  int row = 0, column = 0;
  os::GetCursor(row, column);
  if (row == 0) os::SetCursor(1, column);
}

}  // namespace

// Codes whose case matters are handled in the first switch, and each ends in continue; the others
// reach the second switch, which folds case. An unknown code yields nothing, and a "$" that ends
// the template stays as it is.
std::string PromptText(std::string_view tmpl) {
  std::string out;
  const char drive = os::CurrentDrive();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '$' || i + 1 >= tmpl.size()) {
      out += tmpl[i];
      continue;
    }
    const char code = tmpl[++i];
    switch (code) {
      case 'd':
        out += FormatLongDate(0).substr(0, 4);
        {
          const os::DateTime now = os::Now();
          out += FormatShortDate(now.month, now.day, now.year);
        }
        continue;
      case 'D': out += FormatLongDate(0); continue;
      case 'T': out += FormatClockTime(false); continue;
      case 't': out += FormatClockTime(true); continue;
      case 'M': out += WithoutSeconds(FormatClockTime(false)); continue;
      case 'm': out += WithoutSeconds(FormatClockTime(true)); continue;
      case 'P': {
        const std::string where = DriveAndDirectory(drive);
        // Only a FAT drive's directory is put in capitals; elsewhere the case is kept as reported.
        out += os::IsFatDrive(drive) ? UpperCopy(where) : where;
        continue;
      }
      case 'p': out += LowerCopy(DriveAndDirectory(drive)); continue;
      case 'X':
      case 'x': {
        char which = drive;
        // A letter right after the code names the drive, and a colon after it is swallowed too:
        // "$xd:$g" gives the directory of D, then ">". Without a letter the current drive is used.
        if (i + 1 < tmpl.size() && std::isalpha(static_cast<unsigned char>(tmpl[i + 1]))) {
          which = static_cast<char>(std::toupper(static_cast<unsigned char>(tmpl[++i])));
          if (i + 1 < tmpl.size() && tmpl[i + 1] == ':') ++i;
        }
        const std::string where = DriveAndDirectory(which);
        out += code == 'X' ? UpperCopy(where) : where;
        continue;
      }
      default: break;
    }
    switch (std::toupper(static_cast<unsigned char>(code))) {
      case '$': out += '$'; break;
      case 'A': out += '&'; break;
      case 'B': out += '|'; break;
      case 'C': out += '('; break;
      case 'F': out += ')'; break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'Q': out += '='; break;
      case 'S': out += ' '; break;
      case 'E': out += '\x1b'; break;
      case 'H': out += "\b \b"; break;
      case '_': out += '\n'; break;
      case 'N':
        if (os::DriveExists(drive)) out += drive;
        break;
      case 'R': out += std::to_string(TheShell().errorLevel); break;
      case 'V': out += TheShell().osVersionText; break;
      case 'Z': out += std::to_string(Options().ShellNumber); break;
      // What has been built so far is printed before the drawing, so the returned string holds
      // only the text after this code.
      case 'I':
        PutString(out);
        out.clear();
        DrawStatusLine();
        break;
      default: break;
    }
  }
  return out;
}

void ShowPrompt() {
  const char drive = os::CurrentDrive();
  std::string tmpl;
  if (auto prompt = FindEnvVar("PROMPT")) {
    tmpl = *prompt;
    ExpandVariables(tmpl, 1, kExpansionBufferMax);
  } else {
    // "$n" needs only the drive letter, so no current directory is asked of A or B.
    tmpl = drive == 'A' || drive == 'B' ? "[$n]" : "[$p]";
  }
  PutString(PromptText(tmpl));
  FlushOutput();
}

}  // namespace kesh
