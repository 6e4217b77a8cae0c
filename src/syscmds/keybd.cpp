// KEYBD: show the Caps, Num and Scroll Lock states, or set them with /Cn, /Nn
// and /Sn (a number other than 0 sets, 0 clears).
#include <string>
#include <utility>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "os/lock_keys.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr const char* kUsage = "[/Cn /Nn /Sn]";

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// One "/Cn" word as the key it names and the state asked for; false when it
// is not such a word.
bool ParseSwitch(const std::string& word, char& key, bool& on) {
  if (word.size() < 3 || word[0] != Options().SwitchChar) return false;
  for (std::size_t i = 2; i < word.size(); ++i)
    if (!IsDigit(word[i])) return false;
  key = UpperAscii(word[1]);
  on = word.find_first_not_of('0', 2) != std::string::npos;
  return key == 'C' || key == 'N' || key == 'S';
}

}  // namespace

int CmdKeybd(int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  std::vector<std::pair<char, bool>> changes;
  for (int i = 0;; ++i) {
    const std::string word = NthArg(args, i);
    if (word.empty()) break;
    char key = 0;
    bool on = false;
    if (!ParseSwitch(word, key, on)) return ShowUsage(kUsage);
    changes.emplace_back(key, on);
  }
  os::LockKeys keys;
  if (const int error = os::ReadLockKeys(keys); error != 0) return ReportError(error);
  if (changes.empty()) {
    Print("Caps=%s\nNum=%s\nScroll=%s\n", OnOff(keys.caps), OnOff(keys.num), OnOff(keys.scroll));
    return 0;
  }
  for (const auto& [key, on] : changes) (key == 'C' ? keys.caps : key == 'N' ? keys.num : keys.scroll) = on;
  if (const int error = os::WriteLockKeys(keys); error != 0) return ReportError(error);
  return 0;
}

}  // namespace kesh
