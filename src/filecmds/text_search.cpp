/*
 * Searches windows of bytes for a fixed pattern or a wildcard pattern. Prepare comes first: it
 * fills the case folding table, decides which kind the pattern is and, for a fixed one, picks the
 * byte to scan for. Find then either jumps between hits of that byte and checks the bytes around
 * each, or tries the wildcard pattern at each position, line by line. A caller that reads its
 * input in pieces can ask KeepFrom which tail of a window may still begin a match and must be kept
 * for the next.
 */
#include "filecmds/text_search.h"

#include <cstring>

#include "lists/lists.h"
#include "os/errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kesh {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes from "0D 0A 1A" or "0d0a1a"; a lone digit before a blank is a byte too.
std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
      ++i;
      continue;
    }
    const int high = HexDigit(text[i]);
    if (high < 0) return std::nullopt;
    ++i;
    int value = high;
    // At most two digits make a byte, so "0d1" gives 0D and then 01.
    if (i < text.size() && HexDigit(text[i]) >= 0) value = high * 16 + HexDigit(text[i++]);
    bytes += static_cast<char>(value);
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

// How often a byte turns up in ordinary text, roughly: the fixed search scans
// for the pattern's least common byte so that it stops as seldom as possible.
int Commonness(unsigned char c) {
  // Ordered from common to rare: "e" scores 280 and "z" 30, capitals 60 down to 35. Only the order
  // of the scores matters, as Prepare looks for the lowest.
  static constexpr std::string_view kLetters = "etaoinshrdlcumwfgypbvkjxqz";
  if (c == ' ') return 300;
  if (c >= 'a' && c <= 'z') return 280 - static_cast<int>(kLetters.find(static_cast<char>(c))) * 10;
  if (c >= 'A' && c <= 'Z') return 60 - static_cast<int>(kLetters.find(static_cast<char>(c - 'A' + 'a')));
  if (c >= '0' && c <= '9') return 50;
  if (c == '\n' || c == '\r' || c == '.' || c == ',') return 90;
  if (c >= 0x21 && c < 0x7F) return 20;
  return c == 0 ? 40 : 5;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// First position at or after from holding one of the bytes (one to three).
std::size_t FindAnyOf(std::string_view window, std::size_t from, std::string_view bytes) {
  if (from >= window.size()) return std::string_view::npos;
  const char* const data = window.data();
  const std::size_t size = window.size();
  if (bytes.size() == 1) {
    const void* hit = std::memchr(data + from, bytes[0], size - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : std::string_view::npos;
  }
  std::size_t i = from;
#if defined(__SSE2__)
  if (bytes.size() == 2) {
    const __m128i a = _mm_set1_epi8(bytes[0]);
    const __m128i b = _mm_set1_epi8(bytes[1]);
    // Sixteen bytes at a time while a full block is left, so no read passes the window's end. The
    // lowest set bit of the mask is the earliest hit in the block.
    for (; i + 16 <= size; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, b)));
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  // Takes the last few bytes after the blocks, and the whole range when there are three bytes to
  // look for or no SSE2.
  for (; i < size; ++i)
    if (bytes.find(data[i]) != std::string_view::npos) return i;
  return std::string_view::npos;
}

}  // namespace

int TextSearch::Prepare(std::string_view text, std::uint16_t flags) {
  flags_ = flags;
  wildcard_ = false;
  // Hex patterns name exact bytes, so they are never folded, whatever the case switch says.
  const bool caseless = !(flags & kSearchCaseSensitive) && !(flags & kSearchHex);
  for (unsigned c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    fold_[c] = static_cast<unsigned char>(caseless ? ListUpper(ch) : ch);
  }
  if (flags & kSearchHex) {
    std::optional<std::string> bytes = ParseHexBytes(text);
    if (!bytes) return os::kErrorInvalidParameter;
    pattern_ = std::move(*bytes);
  } else if (text.size() >= 2 && text.front() == '`' && text.back() == '`') {
    // Back quotes make the text literal: "`a*b`" looks for the star itself. A pair with nothing
    // between leaves an empty pattern, which is refused below.
    pattern_ = std::string(text.substr(1, text.size() - 2));
  } else {
    pattern_ = std::string(text);
    wildcard_ = pattern_.find_first_of("[?*") != std::string::npos;
  }
  if (pattern_.empty()) return os::kErrorInvalidParameter;
  if (wildcard_) return 0;
  anchor_ = 0;
  int best = 1 << 30;
  // The score sums all bytes that fold alike, since the scan stops at each of them. For "the" with
  // case kept, "t" is 270, "h" 210 and "e" 280, so the anchor is 1. A tie keeps the earlier place.
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    int score = 0;
    for (unsigned c = 0; c < 256; ++c)
      if (fold_[c] == fold_[Byte(pattern_[i])]) score += Commonness(static_cast<unsigned char>(c));
    if (score < best) {
      best = score;
      anchor_ = i;
    }
  }
  anchorBytes_.clear();
  for (unsigned c = 0; c < 256; ++c)
    if (fold_[c] == fold_[Byte(pattern_[anchor_])]) anchorBytes_ += static_cast<char>(c);
  return 0;
}

std::optional<SearchMatch> TextSearch::Find(std::string_view window, std::size_t from) const {
  if (pattern_.empty()) return std::nullopt;
  return wildcard_ ? FindWildcard(window, from) : FindFixed(window, from);
}

std::optional<SearchMatch> TextSearch::FindFixed(std::string_view window, std::size_t from) const {
  const std::size_t length = pattern_.size();
  // The length is compared first; otherwise the subtraction would wrap round for a window shorter
  // than the pattern.
  if (window.size() < length || from > window.size() - length) return std::nullopt;
  const std::size_t last = window.size() - length;  // the last possible start
  // Here at is the place of the anchor byte, not of the match. "the" with anchor 1 in "in the"
  // hits "h" at 4, so the start is 3. Beginning at from + anchor_ keeps at - anchor_ from going
  // below from.
  for (std::size_t at = from + anchor_;;) {
    at = FindAnyOf(window, at, anchorBytes_);
    if (at == std::string_view::npos || at - anchor_ > last) return std::nullopt;
    const std::size_t start = at - anchor_;
    std::size_t i = 0;
    while (i < length && Same(window[start + i], pattern_[i])) ++i;
    if (i == length) return SearchMatch{start, length};
    ++at;
  }
}

// Does c belong to the set that starts at pattern_[p] ("[")? next receives
// the position after the set.
bool TextSearch::MatchSet(std::size_t p, char c, std::size_t& next) const {
  const std::string_view pat = pattern_;
  std::size_t q = p + 1;
  const bool negate = q < pat.size() && pat[q] == '!';
  if (negate) ++q;
  bool in = false;
  // A "]" that comes first, also after "!", is a member and not the end: "[]a]" takes "]" or "a".
  for (bool firstInSet = true; q < pat.size() && (pat[q] != ']' || firstInSet); firstInSet = false) {
    if (pat[q] == '?') {
      in = true;
      ++q;
    } else if (q + 2 < pat.size() && pat[q + 1] == '-' && pat[q + 2] != ']') {
      // The ends are folded like the character and may stand in either order, so "[z-a]" equals
      // "[a-z]". A "-" right before the "]" does not get here and is an ordinary member.
      const unsigned low = fold_[Byte(pat[q])], high = fold_[Byte(pat[q + 2])], mid = fold_[Byte(c)];
      in |= (low <= mid && mid <= high) || (high <= mid && mid <= low);
      q += 3;
    } else {
      in |= Same(pat[q], c);
      ++q;
    }
  }
  // A set that is never closed runs to the end of the pattern, and next then stops there.
  next = q < pat.size() ? q + 1 : q;
  return in != negate;
}

// Matches the wildcard pattern at line[at], within the line; end receives the
// end of the match. "*" takes as little as it can, and backs off to take more.
bool TextSearch::MatchHere(std::string_view line, std::size_t at, std::size_t& end) const {
  const std::string_view pat = pattern_;
  std::size_t p = 0, n = at;
  // Where to resume: the pattern just after the latest "*", and the line position up to which that
  // star has taken characters. An earlier star needs no second try, as its shortest fit leaves the
  // most room for the rest.
  std::size_t starP = std::string_view::npos, starN = 0;
  for (;;) {
    // The pattern's end decides, not the line's, so a "*" at the end takes nothing. "a*c" on
    // "abcc" matches "abc".
    if (p == pat.size()) {
      end = n;
      return true;
    }
    if (pat[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    bool matched = false;
    std::size_t next = p + 1;
    if (n < line.size()) {
      const char c = line[n];
      if (pat[p] == '?') {
        matched = true;
      } else if (pat[p] == '[') {
        matched = MatchSet(p, c, next);
      } else {
        matched = Same(pat[p], c);
      }
    }
    if (matched) {
      p = next;
      ++n;
      continue;
    }
    // Back off: the last "*" takes one more character, never a line end.
    if (starP == std::string_view::npos || starN >= line.size()) return false;
    p = starP;
    n = ++starN;
  }
}

std::optional<SearchMatch> TextSearch::FindWildcard(std::string_view window, std::size_t from) const {
  std::size_t lineStart = from;
  while (lineStart < window.size()) {
    std::size_t lineEnd = lineStart;
    while (lineEnd < window.size() && !IsLineEnd(window[lineEnd])) ++lineEnd;
    // Cut at the end only, so that positions in line are also positions in window.
    const std::string_view line = window.substr(0, lineEnd);
    for (std::size_t at = lineStart; at < lineEnd || (at == lineEnd && at == lineStart); ++at) {
      std::size_t end = 0;
      // Empty matches are passed over, so a reported match has at least one byte and "*" alone
      // finds nothing.
      if (MatchHere(line, at, end) && end > at) return SearchMatch{at, end - at};
      if (at == lineEnd) break;
    }
    lineStart = lineEnd + 1;
  }
  return std::nullopt;
}

std::size_t TextSearch::KeepFrom(std::string_view window) const {
  // One byte less than the pattern can be an unfinished match: with 5 bytes and a window of 100,
  // the tail starts at 96.
  if (!wildcard_) return window.size() - std::min(window.size(), pattern_.size() - 1);
  // A wildcard match stays in its line, so the unfinished last line is kept, up to kMaxLineSpan
  // bytes. After a line end nothing is.
  std::size_t start = window.size();
  while (start > 0 && !IsLineEnd(window[start - 1]) && window.size() - start < kMaxLineSpan) --start;
  return start;
}

}  // namespace kesh
