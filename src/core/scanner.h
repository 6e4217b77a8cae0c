// The quoting rules of command lines, in one place: the escape character and
// "%=", back-quotes and double quotes, "(" and "[" groups, "%+", and the "|&"
// and ">&" exceptions. FindUnquoted (commands.h) applies them and rewrites
// "%=" and "%+" as it goes; the functions here only look.
#pragma once
#include <cstddef>
#include <string_view>

#include "text/single_quotes.h"

namespace kesh {

// How a "(" or "[" group is matched.
struct GroupRules {
  // The escape character (and "%=") hides the character after it, also
  // inside quotes. The bracket of a variable function's argument ("%@f[...]")
  // is matched without.
  bool escapes = true;
};

// The position of the ")" or "]" that closes the group opened at text[open]:
// nested groups of the same kind balance, and quoted text (back-quotes and
// double quotes, unless quoting is switched off) does not count, so a quote
// left open leaves the group open. npos when the group is never closed.
std::size_t MatchGroup(std::string_view text, std::size_t open, GroupRules rules = {});

// A command that is not internal (a Linux program, or a batch file's call of
// one) quotes with single quotes too (text/single_quotes.h): a pair holds its
// text literally, with no escapes, stops or variables inside. In effect for
// the scans made while the object lives (the command's expansion and parse).
class SingleQuotesScope {
 public:
  explicit SingleQuotesScope(bool on);
  ~SingleQuotesScope();
  SingleQuotesScope(const SingleQuotesScope&) = delete;
  SingleQuotesScope& operator=(const SingleQuotesScope&) = delete;

 private:
  bool previous_;
};
bool SingleQuotesQuote();

// True when the scan for the end of a command (the default stops; "(" groups
// when groups is set) from `from` meets nothing it reacts to, so it would run
// to the end of text and rewrite nothing. redirectionMarks, when given, is
// then set to whether a "<" or ">" was passed.
bool HoldsNoStop(std::string_view text, std::size_t from, bool groups, bool* redirectionMarks = nullptr);

// FindUnquoted without rewriting: "%=" counts as the escape character, and
// "%+" is a stop two characters wide at the position returned.
long PeekUnquoted(std::string_view text, std::string_view stops, std::string_view quotes, std::size_t from = 0);

}  // namespace kesh
