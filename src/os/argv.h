// The argument work an OS/2 program's C run-time does for itself, done for a
// Linux program that needs argv: splitting, quotes, wildcards, drive paths.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kesh::os {

// Wildcard rule of the shell: pattern and name, without regard to case.
using NameMatcher = std::function<bool(std::string_view pattern, std::string_view name)>;

// Splits an argument text into words: blanks and tabs separate, double quotes
// group and are removed (backslashes before a double quote escape it), a
// balanced pair of single quotes groups literally and is removed too. An
// unquoted word with "*", "?" or a "[...]" set is expanded against the file
// system (sorted; left as written when nothing matches); drive paths become
// host paths; an unquoted word holding "\" becomes a "/" path when the
// directory it names exists.
std::vector<std::string> ProgramArguments(std::string_view text, const NameMatcher& match);

// The words only (no wildcards, no paths): the OS/2 C run-time's splitting.
struct RawWord {
  std::string text;
  bool quoted = false;
  bool literal = false;  // had single-quoted text: no wildcard or path conversion
};
std::vector<RawWord> SplitRuntimeWords(std::string_view text);

}  // namespace kesh::os
