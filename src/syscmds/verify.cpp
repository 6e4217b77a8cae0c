// VERIFY: whether copies read back and compare what they wrote.
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "os/file_transfer.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {

int CmdVerify(int argc, char** argv) {
  const std::string word = NthArg(ArgumentText(argc, argv), 0);
  if (word.empty()) {
    Print("%s is %s\n", "VERIFY", os::VerifyOn() ? "ON" : "OFF");
    return 0;
  }
  if (EqualNoCase(word, "ON") || EqualNoCase(word, "OFF")) {
    os::SetVerify(EqualNoCase(word, "ON"));
    return 0;
  }
  return ShowUsage("[ON | OFF]");
}

}  // namespace kesh
