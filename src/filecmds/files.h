// File selection and directory change shared by the commands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kesh {

// Wildcard match of a name against a pattern ("*", "?", "[a-z]" sets),
// without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// Changes drive and directory (as CD with a drive, CDD). 0 or 2 after a report.
int ChangeDirectory(std::string_view path, bool changeDrive);

}  // namespace kesh
