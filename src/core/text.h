// Small text helpers of the command processor: ASCII case and name parts.
#pragma once
#include <string>
#include <string_view>

#include "config/text_compare.h"

namespace kesh {

inline std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

inline std::string LowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// "C:\dir\name.ext" → "name.ext".
inline std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "C:\dir\name.ext" → "C:\dir\" (empty without a directory).
inline std::string DirectoryPart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

}  // namespace kesh
