// Fuzzes FormatText and ScanText: the input is a format, a NUL, and a text.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a NUL, split is npos and the whole input serves as both format and text.
  const std::size_t split = input.find('\0');
  const std::string_view format = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);

  // Strings, a character and integers at the edges of their types are mixed, so a format can meet
  // an argument of another kind or run past the last one. The int minimum is written as a
  // subtraction because 2147483648 does not fit an int.
  const std::vector<kesh::FormatArg> args = {kesh::FormatArg(text),
                                             kesh::FormatArg(std::numeric_limits<long long>::min()),
                                             kesh::FormatArg(-1),
                                             kesh::FormatArg('c'),
                                             kesh::FormatArg(""),
                                             kesh::FormatArg(std::numeric_limits<unsigned long long>::max()),
                                             kesh::FormatArg(70000),
                                             kesh::FormatArg(text),
                                             kesh::FormatArg(-2147483647 - 1),
                                             kesh::FormatArg(1 << 30)};
  std::string out;
  const std::size_t count = kesh::FormatText(out, format, args);
  // out starts empty, so the returned count must be its whole length.
  if (count != out.size()) __builtin_trap();
  // No argument can make the output grow beyond the capped fields.
  if (out.size() > format.size() * (kesh::kMaxFieldWidth + 64) + 64) __builtin_trap();

  // Both vectors get their full size before pointers to their elements are taken; growing them
  // later would leave those pointers dangling.
  std::vector<std::string> strings(4);
  std::vector<std::int64_t> numbers(4);
  std::vector<kesh::ScanArg> dests;
  // Destinations alternate between string and number, eight in all, so the count checked below may
  // run from 0 to 8.
  for (std::size_t i = 0; i < 4; ++i) {
    dests.emplace_back(&strings[i]);
    dests.emplace_back(&numbers[i]);
  }
  const int assigned = kesh::ScanText(text, format, dests);
  if (assigned < 0 || assigned > static_cast<int>(dests.size())) __builtin_trap();
  return 0;
}
