// The file reader of SET /R, ALIAS /R and HISTORY /R: logical lines with "^"
// continuation, leading blanks dropped, empty and ":" lines skipped.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kesh {

// Calls apply for every logical line of the file (at most maxLength
// characters each) until apply returns non-zero; returns that result, 0 at the
// end of the file, or the error reported when the file cannot be opened.
int ReadListFile(std::string_view fileName, std::size_t maxLength, const std::function<int(std::string)>& apply);

}  // namespace kesh
