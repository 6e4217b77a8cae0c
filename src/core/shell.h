// The state of one shell process that every subsystem reads: process facts,
// result codes, the line buffer and start-up facts. Subsystems keep their own
// records (options, batch state, lists) behind their own headers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/process_info.h"

namespace kesh {

// Control results: what a command tells the line and batch loops besides its
// 16-bit result. Handlers hand them back as values above 0xFFFF (a handler
// returns an int); ControlOf reads them, and the loops steer by its answer.
enum class Control : std::uint8_t {
  None,           // an ordinary result
  LineAbandoned,  // the rest of the line is dropped (GOTO, CANCEL, ...)
  BlockExit,      // the line and the block it belongs to end
  LineReplaced,   // go on with the rest of the line as if nothing had run (IFF)
};
inline constexpr int LineAbandoned = 0x10001;
inline constexpr int BlockExit = 0x10002;
inline constexpr int LineReplaced = 0x10003;
constexpr Control ControlOf(int result) {
  switch (result) {
    case LineAbandoned: return Control::LineAbandoned;
    case BlockExit: return Control::BlockExit;
    case LineReplaced: return Control::LineReplaced;
    default: return Control::None;
  }
}
constexpr bool IsReservedResult(int result) { return ControlOf(result) != Control::None; }

// Size limits of the line buffers.
inline constexpr std::size_t kLineBufferMax = 2046;  // expanded, split and run here
inline constexpr std::size_t kTypedLineMax = 1023;   // a typed or batch line
inline constexpr std::size_t kExpansionBufferMax = 1022;

// The exit status of "/C" for a command that was not found (inside the shell
// its result stays 2, as for any error report).
inline constexpr int kUnknownCommandStatus = 127;

struct Shell {
  os::ProcessInfo process;
  std::string commandTail;     // the shell's own argument text
  std::string shellPath;       // full shell name of the program file
  std::string shellName;       // its file-name part
  std::string productVersion;  // "KESH/16 2.51" with the country decimal separator
  std::string osVersionText;

  int errorLevel = 0;
  int lastResult = 0;
  int lastSystemError = 0;
  // What "/C" exits with: the exit code of the last program, else the result
  // of the last internal command (NoteStatus). statusCount counts the notes,
  // so a command that ran others can tell whether they left one.
  int lastStatus = 0;
  unsigned statusCount = 0;
  bool transient = false;    // /C: run the command and exit
  bool exitFileRan = false;  // KEXIT runs once
  std::string windowTitle;   // title buffer, at most 60 characters

  // The line buffer of the command-line processor: at most kLineBufferMax characters.
  std::string line;
  std::string currentCommandName;  // name the running internal command was invoked by
  bool atState = false;            // "@" prefix on the current command
  int unknownCmdDepth = 0;
  bool commaDelimits = true;  // comma splits arguments (off while reading a condition)
  bool isPipeChild = false;   // this shell runs the right side of a pipe

  // The text after the command name as the running internal command received
  // it (escapes translated), separator included: ECHO writes it unchanged.
  std::string argumentText;
  bool inheritedBatch = false;    // batch state came from a parent shell (pipe)
  bool inheritedOptions = false;  // the settings came from an older shell of the session
};

// Inline: asked for on nearly every step of every command.
inline Shell& TheShell() {
  static Shell shell;
  return shell;
}

inline void NoteStatus(int status) {
  Shell& sh = TheShell();
  sh.lastStatus = status;
  ++sh.statusCount;
}

}  // namespace kesh
