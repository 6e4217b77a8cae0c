// Whole-file reads of host paths the platform layer itself looks at (/proc).
#pragma once
#include <string>

namespace kesh::os {

// The file's contents, or "" when it cannot be read. Files under /proc report
// no size, so this reads until the end rather than by the size.
std::string ReadHostFile(const std::string& hostPath);
// The rest of an open file, read to its end (the descriptor stays open).
std::string ReadToEnd(int fd);

}  // namespace kesh::os
