// Writes the help book that HELP opens, built from the command table and the
// help texts the shell itself shows for "name /?", so the book and the shell
// never disagree:
//   help_book MAN  file   the manual page kesh(1), for man
//   help_book TEXT file   the same book as plain text, for LIST
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/messages.h"

namespace {

using kesh::CommandEntry;

// A term and what it means (an option, a variable, a file).
struct Item {
  std::string_view term;
  std::string_view text;
};

// A section of the book before the commands: paragraphs, then items.
struct Section {
  std::string_view title;
  std::vector<std::string_view> paragraphs;
  std::vector<Item> items;
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {"NAME", {"kesh - a command processor in the style of the OS/2 text-mode shells"}, {}},
      {"SYNOPSIS",
       {"kesh [directory] [@inifile] [/C command | /K command] [/L[A|H|D]] [/S] [//directive=value] [command]"},
       {}},
      {"DESCRIPTION",
       {"kesh reads command lines typed at its prompt or read from batch files (.BTM, .CMD), expands aliases and "
        "variables, splits compound commands at \"&\", \"&&\", \"||\" and pipes, applies redirection and runs one of "
        "its 88 internal commands or an external program. Drive letters stand for host directories; C: is the root "
        "directory unless KESH_DRIVES maps it elsewhere.",
        "HELP command opens this book at that command; \"command /?\" and F1 on the command line show the same "
        "text in short. The commands follow in alphabetical order, each with its usage line, what it does, its "
        "switches and an example."},
       {}},
      {"OPTIONS",
       {},
       {{"/C command", "runs the command and exits with its ErrorLevel (never 0 when the last command failed)"},
        {"/K command", "runs the command and stays at the prompt"},
        {"@inifile", "reads the settings from that file instead of KESH.INI"},
        {"/L, /LA, /LH, /LD",
         "keeps the alias, history and directory-history lists (or only the one named) "
         "local to this shell"},
        {"/S", "ignores Ctrl+C and Ctrl+Break while the shell starts"},
        {"//directive=value", "sets one setting of the INI file"}}},
  };
  return sections;
}

const std::vector<Section>& EndSections() {
  static const std::vector<Section> sections = {
      {"ENVIRONMENT",
       {},
       {{"KESH_DRIVES", "drive letters and the host directories they stand for, e.g. D=/srv/data;E=/media/usb"},
        {"KESH_COUNTRY", "overrides of the country settings, e.g. country=49;order=dmy;date=.;clock=24"},
        {"KESH_NAMESPACE", "a name put into every shared object, so that separate groups of shells never meet"},
        {"PATH, DPATH", "the directories searched for programs and for data files"}}},
      {"FILES",
       {},
       {{"KESH.INI", "the settings: beside the program, in C:\\, or in $XDG_CONFIG_HOME/kesh"},
        {"C:\\KESHLOG, C:\\KESHHLOG", "the command log and the history log (LOG)"},
        {"KSTART, KEXIT", "batch files run when the shell starts and when it exits"}}},
      {"SEE ALSO",
       {"The HelpBook setting names another book for HELP: a plain-text file (shown by LIST) or the "
        "name of a manual page."},
       {}},
  };
  return sections;
}

// The text of one command's entry: its usage line and help text.
std::string PageOf(const CommandEntry& entry) { return kesh::HelpPage(entry.name, entry.usage); }

// The lines of a text, trailing blanks removed.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Text as roff sees it: backslashes and hyphens kept, no request at a line start.
std::string Roff(std::string_view text) {
  std::string out;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out += "\\&";
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string RoffSection(const Section& section) {
  std::string out = ".SH \"" + std::string(section.title) + "\"\n";
  for (const std::string_view paragraph : section.paragraphs) out += ".PP\n" + Roff(paragraph) + "\n";
  for (const Item& item : section.items) out += ".TP\n.B " + Roff(item.term) + "\n" + Roff(item.text) + "\n";
  return out;
}

std::string ManualPage() {
  std::string out = ".TH KESH 1 \"\" \"KESH\" \"KESH command reference\"\n";
  for (const Section& section : Sections()) out += RoffSection(section);
  out += ".SH COMMANDS\n";
  for (const CommandEntry& entry : kesh::Commands()) {
    out += ".SS \"" + std::string(entry.name) + "\"\n.nf\n";
    const std::string page = PageOf(entry);
    for (const std::string_view line : Lines(page)) out += Roff(line) + "\n";
    out += ".fi\n";
  }
  for (const Section& section : EndSections()) out += RoffSection(section);
  return out;
}

// Words filled into lines of at most width columns, each after indent.
std::string Filled(std::string_view text, std::size_t indent, std::size_t width = 78) {
  std::string out, line;
  const auto flush = [&] {
    if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
    line.clear();
  };
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
  return out;
}

std::string TextSection(const Section& section) {
  std::string out = std::string(section.title) + "\n";
  for (const std::string_view paragraph : section.paragraphs) out += Filled(paragraph, 4) + "\n";
  for (const Item& item : section.items) out += "    " + std::string(item.term) + "\n" + Filled(item.text, 8);
  if (!section.items.empty()) out += "\n";
  return out;
}

// Each command starts with a line of its name alone, which is where HELP
// opens the book.
std::string TextBook() {
  std::string out = "KESH(1)                      KESH command reference\n\n";
  for (const Section& section : Sections()) out += TextSection(section);
  out += "COMMANDS\n\n";
  for (const CommandEntry& entry : kesh::Commands()) {
    out += std::string(entry.name) + "\n";
    const std::string page = PageOf(entry);
    for (const std::string_view line : Lines(page)) out += "    " + std::string(line) + "\n";
    out += "\n";
  }
  for (const Section& section : EndSections()) out += TextSection(section);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 3 ? argv[1] : "";
  if (kind != "MAN" && kind != "TEXT") {
    std::cerr << "usage: help_book MAN|TEXT file\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << (kind == "MAN" ? ManualPage() : TextBook());
  out.close();
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
