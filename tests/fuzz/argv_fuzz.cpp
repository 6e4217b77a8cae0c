// The C run-time's splitting of an argument text for Linux programs: no text
// crashes it, and a word without quotes never holds a blank or a tab.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "os/argv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& word : kesh::os::SplitRuntimeWords(text)) {
    if (!word.quoted && word.text.find_first_of(" \t") != std::string_view::npos) std::abort();
    if (word.text.size() > size) std::abort();
  }
  return 0;
}
