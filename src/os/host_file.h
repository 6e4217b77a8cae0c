// Whole-file reads of host paths the platform layer itself looks at (/proc).
#pragma once
#include <string>
#include <string_view>

namespace kesh::os {

// The file's contents, or "" when it cannot be read. Files under /proc report
// no size, so this reads until the end rather than by the size.
std::string ReadHostFile(const std::string& hostPath);
// The rest of an open file, read to its end (the descriptor stays open).
std::string ReadToEnd(int fd);
// A file several processes share a line at a time (the history file): each
// call takes the file's flock, exclusive to change it, shared to read it; the
// file is created with mode 0600. Append adds text and a line end; Read gives
// the contents ("" when there is none); Replace writes contents anew.
bool AppendSharedFile(const std::string& hostPath, std::string_view text);
std::string ReadSharedFile(const std::string& hostPath);
bool ReplaceSharedFile(const std::string& hostPath, std::string_view contents);

}  // namespace kesh::os
