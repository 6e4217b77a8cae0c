#include "text/command_text.h"

#include <cstring>

namespace kesh {

std::string ArgumentText(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return {};
  const char* first = argv[1];
  const std::size_t length = std::strlen(first);
  // argv[2] inside argv[1]: argv[1] already runs to the end of the line.
  if (argc < 3 || (argv[2] >= first && argv[2] < first + length)) return std::string(first, length);
  std::string text = first;
  for (int i = 2; i < argc && argv[i]; ++i) {
    text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace kesh
