// The parsed form of the command at the front of a line.
#include <random>

#include <gtest/gtest.h>

#include "config/options.h"
#include "core/parse_command.h"
#include "core/scanner.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "lists/lists.h"

namespace kesh {
namespace {

using Stop = CommandStop;

struct ParseCase {
  const char* line;
  const char* rules;  // the command's entry before expansion, nullptr for none
  const char* text;   // what runs
  Stop stop;
  const char* rest;
  const char* command;               // the table entry of what runs, "" for none
  std::vector<std::string> targets;  // the redirections' operators and names, in order
};

std::string Describe(const Redirection& r) { return r.op + r.name; }

const CommandEntry* EntryOf(const char* name) {
  if (!name) return nullptr;
  const int index = FindCommandByName(name);
  return index < 0 ? nullptr : &CommandAt(index);
}

TEST(ParseCommand, FindsEndStopRestEntryAndRedirections) {
  const ParseCase cases[] = {
      // Every kind of stop.
      {"echo a", "ECHO", "echo a", Stop::End, "", "ECHO", {}},
      {"echo a & echo b", "ECHO", "echo a", Stop::Separator, " echo b", "ECHO", {}},
      {"echo a&&echo b", "ECHO", "echo a", Stop::And, "echo b", "ECHO", {}},
      {"dir x || echo no", "DIR", "dir x", Stop::Or, " echo no", "DIR", {}},
      {"dir | more", "DIR", "dir", Stop::Pipe, " more", "DIR", {}},
      {"dir |& more", "DIR", "dir", Stop::PipeWithErrors, " more", "DIR", {}},
      {"echo a %+ echo b", "ECHO", "echo a", Stop::Separator, " echo b", "ECHO", {}},
      // Redirections before and after the command name, in the order written.
      {"> out.txt echo hi", nullptr, "echo hi", Stop::End, "", "ECHO", {">out.txt"}},
      {"echo hi >> log 2> err & dir", "ECHO", "echo hi", Stop::Separator, " dir", "ECHO", {">>log", "2>err"}},
      {"type < in.txt >&> errs", "TYPE", "type", Stop::End, "", "TYPE", {"<in.txt", ">&>errs"}},
      {"echo \"a > b\" > \"my file\"", "ECHO", "echo \"a > b\"", Stop::End, "", "ECHO", {">my file"}},
      {"echo a >& err & echo b", "ECHO", "echo a", Stop::Separator, " echo b", "ECHO", {">&err"}},
      // Quotes and escapes hide stops.
      {"echo \"a & b\" & c", "ECHO", "echo \"a & b\"", Stop::Separator, " c", "ECHO", {}},
      {"echo `a | b` | c", "ECHO", "echo `a | b`", Stop::Pipe, " c", "ECHO", {}},
      {"echo a ^& b ^> c", "ECHO", "echo a ^& b ^> c", Stop::End, "", "ECHO", {}},
      // Groups: a command that begins with "(" and one that carries groups.
      {"(echo a & echo b) & echo c", nullptr, "(echo a & echo b)", Stop::Separator, " echo c", "", {}},
      {"if 1==1 (echo a & echo b) & echo c", "IF", "if 1==1 (echo a & echo b)", Stop::Separator, " echo c", "IF", {}},
      {"if 1==1 (echo \")\") & echo c", "IF", "if 1==1 (echo \")\")", Stop::Separator, " echo c", "IF", {}},
      {"if 1==1 echo a > x", "IF", "if 1==1 echo a > x", Stop::End, "", "IF", {}},  // IF redirects its own command
      // A command that takes the whole line is not split.
      {"detach echo a & echo b", "DETACH", "detach echo a & echo b", Stop::End, "", "DETACH", {}},
      // Not a command of the table.
      {"myprog a | sort", nullptr, "myprog a", Stop::Pipe, " sort", "", {}},
  };
  for (const ParseCase& c : cases) {
    std::string line = c.line;
    const auto parsed = ParseCommand(line, EntryOf(c.rules));
    ASSERT_TRUE(parsed) << c.line;
    EXPECT_EQ(parsed->text, c.text) << c.line;
    EXPECT_EQ(parsed->stop, c.stop) << c.line;
    EXPECT_EQ(RestOf(line, *parsed), c.rest) << c.line;
    const CommandEntry* entry = parsed->Entry();
    EXPECT_EQ(entry ? entry->name : "", std::string(c.command)) << c.line;
    std::vector<std::string> targets;
    for (const Redirection& r : parsed->redirections) targets.push_back(Describe(r));
    EXPECT_EQ(targets, c.targets) << c.line;
  }
}

TEST(ParseCommand, WrittenFormKeepsTheRedirectionsForTheEcho) {
  std::string line = "echo hi > out.txt & dir";
  const auto parsed = ParseCommand(line, EntryOf("ECHO"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(WrittenOf(line, *parsed), "echo hi > out.txt ");
  EXPECT_EQ(parsed->text, "echo hi");
}

TEST(ParseCommand, UnclosedBackQuoteEndsTheLine) {
  std::string line = "echo `open & dir";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ParseCommand(line, EntryOf("ECHO")));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No closing quote\r\n");
}

TEST(ParseCommand, NoRedirectionFlagLeavesTheOperatorsInTheText) {
  Options().ExpansionFlags = kNoRedirection;
  std::string line = "echo a > b";
  const auto parsed = ParseCommand(line, EntryOf("ECHO"));
  Options().ExpansionFlags = 0;
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->text, "echo a > b");
  EXPECT_TRUE(parsed->redirections.empty());
}

// Expansion is text to text: a variable whose value holds "&" splits the
// command it expanded in.
TEST(ParseCommand, AnAmpersandFromAVariableSplitsTheCommand) {
  ASSERT_EQ(SetEnvVar("KT_AMP", "a & echo b"), 0);
  std::string& line = TheShell().line;
  const std::string saved = line;
  line = "echo %KT_AMP%";
  ASSERT_EQ(ExpandVariables(line, 0, kLineBufferMax), 0);
  const auto parsed = ParseCommand(line, EntryOf("ECHO"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->text, "echo a");
  EXPECT_EQ(parsed->stop, Stop::Separator);
  EXPECT_EQ(RestOf(line, *parsed), " echo b");
  line = saved;
  SetEnvVar("KT_AMP", "");
}

// A line with nothing the command-end scan reacts to is split without it;
// every split must still be the scan's, text and all, with and without
// groups, single quotes and another escape character.
TEST(SplitCommand, EndsWhereTheQuoteAwareScanEnds) {
  std::mt19937 random(7);
  const std::string_view alphabet = "ab %=+^&|\"()'<>[]~,\t\f";
  SessionOptions& options = Options();
  const char savedEscape = options.EscapeChar;
  for (const char escape : {'^', '~'}) {
    options.EscapeChar = escape;
    for (const bool singleQuotes : {false, true}) {
      const SingleQuotesScope quoting(singleQuotes);
      for (const bool groups : {false, true}) {
        for (int n = 0; n < 3000; ++n) {
          std::string line(random() % 10, ' ');
          for (char& c : line) c = alphabet[random() % alphabet.size()];
          std::string scanned = line;
          const long expected = FindUnquoted(scanned, "", groups ? "`\"(" : "`\"");
          std::string split = line;
          const auto found = SplitCommand(split, groups);
          ASSERT_TRUE(found) << line;
          ASSERT_EQ(static_cast<long>(found->end), expected) << '"' << line << '"';
          ASSERT_EQ(split, scanned) << '"' << line << '"';
          // The parse takes the same redirections out of the same command.
          // (A line that begins with "(" groups, whatever the command.)
          std::string parsedLine = line, command = line;
          const auto parsed = ParseCommand(parsedLine, groups ? EntryOf("IF") : nullptr);
          const bool grouped = groups || (!line.empty() && line[0] == '(');
          command.resize(static_cast<std::size_t>(FindUnquoted(command, "", grouped ? "`\"(" : "`\"")));
          std::vector<Redirection> redirections;
          const bool readable = TakeRedirections(command, redirections);
          ASSERT_TRUE(parsed) << line;
          ASSERT_EQ(parsed->redirectionsUnreadable, !groups && !readable) << '"' << line << '"';
          // What runs: the command trimmed (commas and form feeds only in front).
          if (!groups) {
            command.erase(0, std::min(command.find_first_not_of(", \t\n\f\r"), command.size()));
            command.erase(std::min(command.find_last_not_of(" \t\r\n") + 1, command.size()));
            ASSERT_EQ(parsed->text, command) << '"' << line << '"';
            ASSERT_EQ(parsed->redirections.size(), redirections.size()) << '"' << line << '"';
            for (std::size_t k = 0; k < redirections.size(); ++k)
              ASSERT_EQ(Describe(parsed->redirections[k]), Describe(redirections[k])) << '"' << line << '"';
          }
        }
      }
    }
  }
  options.EscapeChar = savedEscape;
}

}  // namespace
}  // namespace kesh
