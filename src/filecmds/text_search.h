// The text and hexadecimal search that FFIND runs over files and the LIST
// viewer runs over its buffer window.
//
// A search text is one of:
// - hexadecimal (flag kSearchHex): byte values in hexadecimal, separated by
//   blanks or written together ("0D 0A 1A", "0d0a1a");
// - literal: a text in back quotes (`a*b`), or a text without "[", "?" or "*";
// - a wildcard pattern: "?" matches one character, "*" any run of characters
//   within one line, a bracketed set one character of the set ("!" first
//   negates, "a-z" ranges).
// Text searches ignore case unless kSearchCaseSensitive is given (letters and,
// under code page 437, its accented letters).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesh {

enum SearchFlags : std::uint16_t {
  kSearchHex = 0x0100,
  kSearchCaseSensitive = 0x0200,
  kSearchFresh = 0x2000,  // set by callers before a new search
};

struct SearchMatch {
  std::size_t offset = 0;  // in the window searched
  std::size_t length = 0;
};

class TextSearch {
 public:
  // 0, or system error 87 when a hexadecimal text is not one (or the text is empty).
  int Prepare(std::string_view text, std::uint16_t flags);

  // The first match that starts at or after from and lies wholly in window.
  // A wildcard match never holds a line end (CR or LF).
  std::optional<SearchMatch> Find(std::string_view window, std::size_t from = 0) const;

  // Where a caller that slides a window over a file must keep the bytes from
  // when it reads on, so that no match across the seam is lost: the last
  // (length - 1) bytes for a fixed text, the unfinished last line (at most
  // kMaxLineSpan bytes of it) for a wildcard pattern.
  std::size_t KeepFrom(std::string_view window) const;
  static constexpr std::size_t kMaxLineSpan = 4096;

  bool IsWildcard() const { return wildcard_; }
  std::uint16_t Flags() const { return flags_; }

 private:
  std::optional<SearchMatch> FindFixed(std::string_view window, std::size_t from) const;
  std::optional<SearchMatch> FindWildcard(std::string_view window, std::size_t from) const;
  bool MatchHere(std::string_view line, std::size_t at, std::size_t& end) const;
  bool MatchSet(std::size_t p, char c, std::size_t& next) const;
  bool Same(char a, char b) const { return fold_[Byte(a)] == fold_[Byte(b)]; }
  static unsigned Byte(char c) { return static_cast<unsigned char>(c); }

  std::string pattern_;  // the bytes to find, or the wildcard pattern
  std::uint16_t flags_ = 0;
  bool wildcard_ = false;
  std::array<unsigned char, 256> fold_{};  // identity when case counts
  // The fixed search scans for the pattern's rarest byte (in its folded
  // forms) and compares the rest around it.
  std::size_t anchor_ = 0;
  std::string anchorBytes_;  // every byte that folds to the anchor's
};

}  // namespace kesh
