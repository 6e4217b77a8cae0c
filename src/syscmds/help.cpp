// HELP: ON/OFF through the HELP.CMD batch file, a system message number
// ("SYS0002", "2") through the message text, and a topic through the help
// book opened there. Where there is no console to show the book on (output
// redirected, piped), or no book, a command's topic is its usage line and
// help text, as "name /?" shows them, and no topic lists the commands.
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/messages.h"
#include "os/errors.h"
#include "config/options.h"
#include "os/files.h"
#include "syscmds/help_book.h"
#include "syscmds/help_texts.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// "2", "0002", or three letters and digits ("SYS0002").
bool IsMessageNumber(std::string_view word, int& number) {
  std::size_t digits = 0;
  if (word.size() > 3 && !IsDigit(word[0]) && !IsDigit(word[1]) && !IsDigit(word[2]) && IsDigit(word[3])) digits = 3;
  if (digits >= word.size() || !IsDigit(word[digits])) return false;
  number = 0;
  for (std::size_t i = digits; i < word.size(); ++i) {
    if (!IsDigit(word[i]) || number > 99999) return false;
    number = number * 10 + (word[i] - '0');
  }
  return true;
}

// The topic without leading "*" and trailing slashes and backslashes.
std::string TopicName(std::string_view word) {
  while (!word.empty() && word.front() == '*') word.remove_prefix(1);
  while (!word.empty() && (word.back() == '\\' || word.back() == '/')) word.remove_suffix(1);
  return UpperCopy(word);
}

// The usage line and the help text, as "name /?" shows them.
int ShowTopic(const std::string& topic) {
  const int index = FindCommandByName(topic);
  if (index < 0 || HelpText(topic).empty()) {
    PrintTo(os::kStdErr, "No help for \"%s\"\n", topic);
    return 2;
  }
  return ShowCommandHelp(index);
}

// The book the HelpBook setting names at the topic; -1 when it cannot be shown.
int OpenBook(std::string_view book, const std::string& topic) {
  if (!os::IsConsole(os::kStdOut) || !os::IsConsole(os::kStdIn)) return -1;
  if (book.empty()) book = OptionText(Options(), Options().HelpBook);
  return OpenHelpBook(book, topic);
}

}  // namespace

int ShowHelpTopic(std::string_view word) { return ShowTopic(TopicName(word)); }

int CmdHelp(int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  const std::string word = NthArg(args, 0);
  if (word.empty()) {
    const int rc = OpenBook({}, {});
    return rc >= 0 ? rc : CmdListCommands(1, argv);
  }
  if (EqualNoCase(word, "ON") || EqualNoCase(word, "OFF")) {
    const std::string found = SearchProgram("HELP.CMD");
    // Called, so that a batch file that says HELP ON goes on afterwards.
    return found.empty() ? 0 : ProcessLine("call \"" + found + "\" " + word, false);
  }
  int number = 0;
  if (IsMessageNumber(word, number)) {
    Print("%s\n", os::SystemMessage(number, ""));
    return 0;
  }
  // Two words are a book and a topic in it.
  const std::string second = NthArg(args, 1);
  const std::string topic = TopicName(second.empty() ? word : second);
  if (const int rc = OpenBook(second.empty() ? std::string_view{} : std::string_view(word), topic); rc >= 0) return rc;
  return ShowTopic(topic);
}

}  // namespace kesh
