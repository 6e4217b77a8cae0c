// Where the help book is and how it is shown. The build writes kesh.1 and
// kesh.txt beside the program; an installed tree has them under share/.
#include "syscmds/help_book.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/launch.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/detached.h"
#include "os/files.h"
#include "os/paths.h"
#include "screen/list_view.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr std::string_view kOwnBook = "KESH+CMDREF";

// Host path of the first of these files (relative to the program's directory) that exists.
std::string BesideProgram(std::initializer_list<std::string_view> relative) {
  const std::string program = os::ExecutablePath();
  const std::string directory = program.substr(0, program.rfind('/') + 1);
  for (const std::string_view name : relative) {
    const std::string candidate = directory + std::string(name);
    if (os::IsRegularFile(os::ShellName(candidate))) return candidate;
  }
  return {};
}

// A topic is searched for only when it can be a heading: letters, digits,
// "?" and "_" (so nothing typed can reach the pager as a command).
bool IsHeadingWord(std::string_view topic) {
  if (topic.empty()) return false;
  for (const char c : topic)
    if (!IsLetterOrDigit(c) && c != '?' && c != '_') return false;
  return true;
}

// A manual page's name: no option, no path, nothing a pattern would widen.
bool IsPageName(std::string_view name) {
  if (name.empty() || name.front() == '-') return false;
  for (const char c : name)
    if (!IsLetterOrDigit(c) && c != '.' && c != '_' && c != '-' && c != '+') return false;
  return true;
}

// LESS for the one program started while this lives: the pager man starts
// opens at the topic's heading ("   DIR" in the formatted page).
class PagerAtTopic {
 public:
  explicit PagerAtTopic(std::string_view topic) : saved_(FindEnvVar("LESS")) {
    if (!IsHeadingWord(topic)) return;
    std::string pattern = "+/^   ";
    for (const char c : topic) pattern += c == '?' ? std::string("[?]") : std::string(1, c);
    SetEnvVar("LESS", saved_ && !saved_->empty() ? *saved_ + " " + pattern : pattern);
    set_ = true;
  }
  ~PagerAtTopic() {
    if (set_) SetEnvVar("LESS", saved_.value_or(""));
  }
  PagerAtTopic(const PagerAtTopic&) = delete;
  PagerAtTopic& operator=(const PagerAtTopic&) = delete;

 private:
  std::optional<std::string> saved_;
  bool set_ = false;
};

// man with a page source file (-l) or a page name; -1 without man.
int ShowManual(const std::string& page, bool isFile, std::string_view topic) {
  const std::string man = SearchProgram("man");
  if (man.empty()) return -1;
  const std::string arguments = isFile ? "-l \"" + page + "\"" : "-- " + page;
  const PagerAtTopic pager(topic);
  return RunProgram(man, arguments, "man " + arguments);
}

// Offset of the first line that is the topic alone (case ignored), else 0.
std::int64_t TopicOffset(const std::string& name, std::string_view topic) {
  std::string contents;
  if (topic.empty() || os::ReadWholeFile(name, contents) != 0) return 0;
  for (std::size_t at = 0; at < contents.size();) {
    std::size_t end = contents.find('\n', at);
    if (end == std::string::npos) end = contents.size();
    std::string_view line(contents.data() + at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (EqualNoCase(line, topic)) return static_cast<std::int64_t>(at);
    at = end + 1;
  }
  return 0;
}

int ListBook(const std::string& hostPath, std::string_view topic) {
  const std::string name = os::ShellName(hostPath);
  return ListFileAt(name, TopicOffset(name, topic));
}

bool IsPageSource(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 2 == name.size() && IsDigit(name.back());
}

}  // namespace

int OpenHelpBook(std::string_view book, std::string_view topic) {
  if (book.empty() || EqualNoCase(book, kOwnBook)) {
    // The own book has a heading for every command and for nothing else
    // that could be asked for: anything else opens it at its start.
    if (FindCommandByName(topic) < 0) topic = {};
    if (const std::string page = BesideProgram({"kesh.1", "../share/man/man1/kesh.1"}); !page.empty())
      if (const int rc = ShowManual(page, true, topic); rc >= 0) return rc;
    const std::string text = BesideProgram({"kesh.txt", "../share/kesh/kesh.txt"});
    return text.empty() ? -1 : ListBook(text, topic);
  }
  if (const std::optional<std::string> full = MakeFullPath(book, true); full && os::IsRegularFile(*full)) {
    const std::string host = os::HostPath(*full);
    if (IsPageSource(*full))
      if (const int rc = ShowManual(host, true, topic); rc >= 0) return rc;
    return ListBook(host, topic);
  }
  return IsPageName(book) ? ShowManual(std::string(book), false, topic) : -1;
}

}  // namespace kesh
