// The option words of START.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

struct StartOptions {
  std::string title;
  bool background = false, close = false, keep = false, wait = false, direct = false;
  bool programNext = false;  // /PGM: the next argument is the program
  std::string loadSwitch;    // "/L ", "/LA " or "/LH "
};

// Reads the leading options of text into options; returns the position of the
// command after them, or std::string::npos after a reported error (87).
std::size_t ReadStartOptions(std::string& text, StartOptions& options);

}  // namespace kesh
