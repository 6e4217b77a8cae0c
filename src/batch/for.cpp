// FOR %var IN (set) DO command: runs the command for every file, list line or
// word of the set.
#include <string>

#include "batch/batch_internal.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "expand/expand.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/files.h"

namespace kesh {
namespace {

// Splits the command text into a variable, a set and a command, then runs that command once per
// value the set yields. The header parser takes ranges and switches off the front before it reads
// the fixed order of name, IN, parenthesised set and DO. The main loop then walks the words of the
// set, turning a wildcard word into a file search and an "@name" word into the lines of a list.
// Values go through one lambda, which sets the variable, hands the command to ProcessLine and
// decides whether the walk goes on.
constexpr std::uint32_t kSwitchA = 0x01, kSwitchH = 0x04;  // bits of "*DH"

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
  return i;
}

std::size_t WordEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',') ++i;
  return i;
}

// "/A" with its optional ":" and attribute letters, among the leading switches.
void TakeAttributeSwitch(std::string& text, std::uint32_t& switches) {
  // The selection outlives this command, so it is reset even when no /A follows.
  FileAttributes() = AttributeSelection{};
  const char sw = Options().SwitchChar;
  std::size_t i = SkipBlanks(text, 0);
  while (i < text.size() && text[i] == sw) {
    const std::size_t end = WordEnd(text, i);
    if (i + 1 < end && (text[i + 1] == 'A' || text[i + 1] == 'a')) {
      const std::size_t used = ParseAttributeSpec(std::string_view(text).substr(i + 2, end - i - 2));
      // The switch counts only if the attribute letters reach the end of the word. With "/A:D %f",
      // two characters are used after "/A", 2 + 2 equals the end at 4, and the text becomes "%f".
      // Otherwise the word stays for ParseSwitches to judge.
      if (i + 2 + used == end) {
        switches |= kSwitchA;
        text.erase(i, SkipBlanks(text, end) - i);
        continue;
      }
    }
    i = SkipBlanks(text, end);
  }
}

struct Header {
  std::string variable;  // the environment name
  std::string set;
  std::string command;
  std::uint32_t switches = 0;
  RangeFilter ranges;
};

// 0 with the header, or the usage result.
int ParseHeader(std::string text, Header& h) {
  const std::string_view usage = UsageText("FOR");
  if (ParseRanges(text, h.ranges, true) != 0) return 2;
  TakeAttributeSwitch(text, h.switches);
  if (ParseSwitches(text, "*DH", h.switches, true) != 0) return ShowUsage(usage);
  std::size_t i = SkipBlanks(text, 0);
  std::size_t e = WordEnd(text, i);
  std::string name = text.substr(i, e - i);
  name.erase(0, name.find_first_not_of('%') == std::string::npos ? name.size() : name.find_first_not_of('%'));
  if (name.empty()) return ShowUsage(usage);
  // A one-character name is stored behind a \x01 byte, which keeps it apart from an ordinary
  // environment variable of the same letter.
  h.variable = name.size() == 1 ? std::string("\x01") + name : name;
  i = SkipBlanks(text, e);
  e = WordEnd(text, i);
  if (!EqualNoCase(std::string_view(text).substr(i, e - i), "IN")) return ShowUsage(usage);
  i = SkipBlanks(text, e);
  if (i >= text.size() || text[i] != '(') return ShowUsage(usage);
  // The first ")" ends the set, so the set as written cannot contain one.
  const std::size_t close = text.find(')', i);
  if (close == std::string::npos) return ShowUsage(usage);
  h.set = text.substr(i + 1, close - i - 1);
  i = SkipBlanks(text, close + 1);
  e = WordEnd(text, i);
  if (!EqualNoCase(std::string_view(text).substr(i, e - i), "DO")) return ShowUsage(usage);
  // SkipBlanks would also swallow commas; here a comma right after DO stays part of the command.
  i = e;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  h.command = text.substr(i);
  if (h.command.find_first_not_of(" \t") == std::string::npos) return ShowUsage(usage);
  if (name.size() == 1) {
    // A batch line writes %%c for the variable: "%%" followed by it loses one "%".
    const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    bool quoted = false;
    // "echo %%f" becomes "echo %f" for the variable f; text inside double quotes keeps both signs.
    for (std::size_t k = 0; k + 2 < h.command.size(); ++k) {
      const char c = h.command[k];
      if (c == '"')
        quoted = !quoted;
      else if (!quoted && c == '%' && h.command[k + 1] == '%' && up(h.command[k + 2]) == up(name[0]))
        h.command.erase(k, 1);
    }
  }
  // Expansion waits until the parentheses are matched, so a ")" inside a variable's value cannot
  // close the set. The command is left unexpanded here because the loop variable has no value yet.
  if (ExpandVariables(h.set, 0, kExpansionBufferMax) != 0) return 2;
  return 0;
}

// Lines of a list file ("@name"), or of standard input for "@CON".
class ListReader {
 public:
  ~ListReader() {
    // Standard handles 0 to 2 and the unopened -1 are left alone.
    if (handle_ > 2) os::CloseHandle(handle_);
  }
  int Open(std::string_view name) {
    if (EqualNoCase(name, "CON")) {
      handle_ = os::kStdIn;
      return 0;
    }
    return os::OpenFile(name, os::OpenMode::Read, handle_);
  }
  // False at the end of the list; empty lines are values too.
  bool Next(std::string& line) { return ReadLine(handle_, line, kListLineMax, false) > 0; }

 private:
  static constexpr std::size_t kListLineMax = 1024;
  os::Handle handle_ = -1;
};

// A position of -1 marks a batch file that has ended; LineAbandoned means the command moved
// reading elsewhere, as GOTO does.
bool ShouldStop(int lastResult) {
  if (lastResult == LineAbandoned) return true;
  if (BatchRunning() && CurrentFrame().position == -1) return true;
  return false;
}

}  // namespace

int CmdFor(int argc, char** argv) {
  Header h;
  if (const int rc = ParseHeader(ArgumentText(argc, argv), h); rc != 0) return rc;
  int result = 0;
  bool stop = false;
  const auto run = [&](const std::string& value) {
    if (Batch().interrupts & kBreakPending) {
      result = 3;
      stop = true;
      return;
    }
    // This looks at the result of the previous pass, which stays in result and so reaches the
    // caller.
    if (ShouldStop(result)) {
      stop = true;
      return;
    }
    SetEnvVar(h.variable, value);
    result = ProcessLine(h.command, false);
  };
  std::uint16_t findFlags = kFindQuiet | kFindApplyRanges | kFindPrivate;
  if (h.switches & kSwitchA) findFlags |= 0x0417;
  for (int n = 0; !stop; ++n) {
    const std::string word = NthArg(h.set, n);
    if (word.empty()) break;
    if (HasWildcards(word)) {
      FindContext context;
      context.ranges = h.ranges;
      std::string spec = word, found;
      for (bool first = true; !stop && FindFile(first, spec, findFlags, context, &found); first = false) {
        const std::string& name = context.entry.name;
        // The test uses the bare entry name, while the command receives the found text.
        if ((h.switches & kSwitchH) && (name == "." || name == "..")) continue;
        run(found);
      }
    } else if (word.size() > 1 && word[0] == '@' &&
               (EqualNoCase(word.substr(1), "CON") || (FileExists(word.substr(1)) && !FileExists(word)))) {
      // A word whose own name, "@" included, exists as a file is not opened as a list but passed
      // on as a plain value.
      ListReader list;
      if (const int rc = list.Open(word.substr(1)); rc != 0) {
        result = ReportError(rc, word.substr(1));
        // A list that cannot be opened ends the whole FOR; later words of the set are not tried.
        break;
      }
      std::string line;
      while (!stop && list.Next(line)) run(line);
    } else {
      run(word);
    }
  }
  // Reached after a break or a failed list too. The value the variable had before the loop is not
  // put back.
  SetEnvVar(h.variable, "");
  return result;
}

}  // namespace kesh
