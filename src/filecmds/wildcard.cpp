// The shell's own pattern matcher for file names and descriptions.
#include <string_view>

#include "filecmds/files.h"

namespace kesh {
namespace {

int Up(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? u - 32 : u;
}

class Matcher {
 public:
  Matcher(std::string_view pattern, std::string_view name, bool fat, bool exactCase = false)
      : pat_(pattern), name_(name), fat_(fat), exact_(exactCase) {
    if (fat_ && (name_ == "." || name_ == "..") && !(pat_.size() && pat_[0] == '[')) name_ = std::string_view();
  }

  int Run() {
    std::size_t p = 0, n = 0;
    bool star = false;
    for (;;) {
      SkipQuotes(p);
      if (AtEnd(p)) return (star || n >= name_.size()) ? 0 : -Fold(name_[n]);
      const char pc = pat_[p];
      if (pc == '*') {
        star = true;
        while (p < pat_.size() && (pat_[p] == '*' || pat_[p] == '?' || pat_[p] == '"')) ++p;
        continue;
      }
      if (star) {
        if (int d = SearchRun(p, n)) return d;
        star = false;
        continue;
      }
      if (const int d = Step(p, n, star)) return d;
    }
  }

 private:
  bool AtEnd(std::size_t p) const { return p >= pat_.size() || pat_[p] == '\0' || pat_[p] == ';' || pat_[p] == '='; }
  void SkipQuotes(std::size_t& p) const {
    while (p < pat_.size() && pat_[p] == '"') ++p;
  }
  int Char(std::size_t n) const { return n < name_.size() ? static_cast<unsigned char>(name_[n]) : -1; }
  // A pattern character against the name's (-1 past its end): 0 when they
  // match, else the order of the two.
  int CompareLiteral(char pc, int c) const { return c < 0 ? Fold(pc) : Fold(pc) - Fold(static_cast<char>(c)); }

  // One step at pattern p and name n with no star pending: "?", a set, a
  // pattern dot past the name's end (FAT rules), or a literal. 0 to go on,
  // else the result; a run of wildcards that stops at the name's dot may
  // leave a star pending.
  int Step(std::size_t& p, std::size_t& n, bool& star) const {
    const char pc = pat_[p];
    const int c = Char(n);
    if (pc == '?') {
      if (fat_ && c == '.') {
        star = RunStopsAtDot(p, n);
        return 0;
      }
      ++p;
      if (c >= 0) ++n;
      return 0;
    }
    if (pc == '[') {
      if (!MatchSet(p, c)) return c < 0 ? 1 : -1;
      if (c >= 0) ++n;
      return 0;
    }
    if (fat_ && pc == '.' && c < 0) {
      ++p;
      return 0;
    }
    if (const int d = CompareLiteral(pc, c)) return d;
    ++p;
    ++n;
    return 0;
  }

  // Under FAT rules a run of wildcards at pat_[p] stops at the name's dot at
  // n; a dot in the pattern after the run pairs with it. Whether the run held
  // a star.
  bool RunStopsAtDot(std::size_t& p, std::size_t& n) const {
    bool sawStar = false;
    while (p < pat_.size() && (pat_[p] == '?' || pat_[p] == '*' || pat_[p] == '"')) sawStar |= pat_[p++] == '*';
    if (!AtEnd(p) && pat_[p] == '.') {
      ++p;
      ++n;
    }
    return sawStar;
  }

  // pat_[p] is "["; c the name character or -1 at the end of the name.
  bool MatchSet(std::size_t& p, int c) const {
    ++p;
    bool negate = false;
    if (p < pat_.size() && pat_[p] == '!') {
      negate = true;
      ++p;
    }
    if (p < pat_.size() && pat_[p] == ']' && !negate) {
      ++p;
      return c < 0;
    }
    bool hit = false;
    const int uc = c < 0 ? -1 : Fold(static_cast<char>(c));
    while (p < pat_.size() && pat_[p] != '\0' && pat_[p] != ']') {
      const char lo = pat_[p];
      if (lo == '?') {
        hit |= c >= 0;
        ++p;
      } else if (p + 2 < pat_.size() && pat_[p + 1] == '-' && pat_[p + 2] != ']') {
        hit |= uc >= Fold(lo) && uc <= Fold(pat_[p + 2]);
        p += 3;
      } else {
        hit |= uc == Fold(lo);
        ++p;
      }
    }
    if (p < pat_.size() && pat_[p] == ']') ++p;
    return negate ? (c < 0 || !hit) : hit;
  }

  // Compares the literal run at pattern p with the name at n; on success both
  // move past it. A run ends at "*", "?" or the end of the pattern.
  int CompareRun(std::size_t& p, std::size_t& n) const {
    for (;;) {
      SkipQuotes(p);
      if (AtEnd(p)) return n >= name_.size() ? 0 : -Fold(name_[n]);
      const char pc = pat_[p];
      if (pc == '*' || pc == '?') return 0;
      const int c = Char(n);
      if (pc == '[') {
        if (!MatchSet(p, c)) return c < 0 ? 1 : -1;
        if (c >= 0) ++n;
        continue;
      }
      if (fat_ && pc == '.') {
        if (c < 0) {
          ++p;
          continue;
        }
        if (c == '.' && p + 1 < pat_.size() && (pat_[p + 1] == '[' || pat_[p + 1] == '*' || pat_[p + 1] == '?'))
          return 0;
      }
      if (const int d = CompareLiteral(pc, c)) return d;
      ++p;
      ++n;
    }
  }

  // With a star pending: the first position of the name where the run matches.
  int SearchRun(std::size_t& p, std::size_t& n) const {
    int diff = 1;
    for (std::size_t start = n; start <= name_.size(); ++start) {
      std::size_t pp = p, nn = start;
      diff = CompareRun(pp, nn);
      if (diff == 0) {
        p = pp;
        n = nn;
        return 0;
      }
    }
    return diff;
  }

  // Characters compared: upper-cased, or as they are for exact case.
  int Fold(char c) const { return exact_ ? static_cast<unsigned char>(c) : Up(c); }

  std::string_view pat_, name_;
  bool fat_;
  bool exact_;
};

}  // namespace

int WildcardMatch(std::string_view pattern, std::string_view name, bool fatRules) {
  return Matcher(pattern, name, fatRules).Run();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) { return WildcardMatch(pattern, name, true) == 0; }

bool WildcardMatchExactCase(std::string_view pattern, std::string_view name) {
  return Matcher(pattern, name, true, true).Run() == 0;
}

}  // namespace kesh
