// The environment and alias lists: NUL-terminated "name=value" entries ended by
// an empty entry in one segment.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesh {

// Value of an environment variable (name compared without regard to case).
std::optional<std::string> FindEnvVar(std::string_view name);
// Sets (value not empty) or removes (empty) a variable; 0 or an error result
// ("Out of environment space" reported).
int SetEnvVar(std::string_view name, std::string_view value);
// Value of an alias (abbreviations "di*r" honoured), or nothing.
std::optional<std::string> FindAlias(std::string_view name);
// The environment as "NAME=value" strings, for child programs.
std::vector<std::string> EnvironmentStrings();

}  // namespace kesh

namespace kesh {

// Start-up and shut-down of the lists (called by the shell's start-up):
// the per-shell segment with the inherited options, the process environment as
// the shell's EnvList, and the alias, history and directory-history segments.
void AttachShellSegment();
void InitEnvironment(char** environment);
int AttachLists();
void SaveShellSegment();
void ReleaseLists();

}  // namespace kesh
