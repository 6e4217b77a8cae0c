// CANCEL [n] ends every running batch file, QUIT [n] only the current one.
#include <cctype>
#include <string>

#include "batch/batch_internal.h"
#include "core/shell.h"

namespace kesh {

int CmdQuit(int argc, char** argv) {
  const bool cancel = argv && argv[0] && std::toupper(static_cast<unsigned char>(argv[0][0])) == 'C';
  bool haveCode = false;
  int code = 0;
  if (argc > 1 && argv[1]) {
    const std::string word = argv[1];
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    long value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) {
      value = value * 10 + (word[i] - '0');
      if (value > 0xFFFFFF) break;
    }
    haveCode = true;
    code = static_cast<int>(negative ? -value : value);
  }
  if (haveCode) TheShell().errorLevel = code;
  // The result is reserved (it steers the batch loop): the status is noted here.
  NoteStatus(haveCode ? code : 0);
  // A REXX script is no batch file whose lines could be left: as a host
  // command of one, QUIT and CANCEL only set the exit code, as at the prompt
  // (ending its frame left the script running on without one, and a pipe it
  // started later ran nothing). The script ends with its own EXIT.
  if (!BatchRunning() || (CurrentFrame().flags & kFrameRexx)) return 0;
  BatchFrame& frame = CurrentFrame();
  if (cancel) {
    for (int i = 0; i <= Batch().level; ++i) BatchFrames()[static_cast<std::size_t>(i)].position = -1;
  } else {
    frame.position = -1;
  }
  if (haveCode) frame.exitCode = code;
  return LineAbandoned;
}

}  // namespace kesh
