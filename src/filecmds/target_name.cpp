// TargetName: a found name mapped onto a target specification by wildcard
// name editing, and the small helpers the file-changing commands share.
#include <string>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/transfer.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh {

// Two cursors walk along: j over the pattern, i over the source. "abc.txt" with "?x*.bak" takes
// "a", puts "x" in place of "b", copies "c" up to the dot, then writes ".bak": "axc.bak".
std::string EditName(std::string_view source, std::string_view pattern) {
  std::string out;
  std::size_t i = 0;
  for (std::size_t j = 0; j < pattern.size(); ++j) {
    const char c = pattern[j];
    if (c == '?') {
      if (i < source.size() && source[i] != '.') out += source[i++];
    } else if (c == '*') {
      if (j + 1 >= pattern.size()) {
        out += source.substr(i);
        i = source.size();
        continue;
      }
      // Up to the next character of the pattern: for a "." the last dot of
      // the name, so "*.bak" maps "x.tar.gz" to "x.tar.bak".
      const char next = pattern[j + 1];
      std::size_t stop = next == '.' ? source.find_last_of('.') : source.find(next, i);
      // A character the name lacks: the name part runs to the extension when
      // the pattern has one ("*_old.*" maps "report.doc" to "report_old.doc").
      if ((stop == std::string_view::npos || stop < i) && pattern.find('.', j + 1) != std::string_view::npos)
        stop = source.find_last_of('.');
      if (stop == std::string_view::npos || stop < i) stop = source.size();
      out += source.substr(i, stop - i);
      i = stop;
    } else if (c == '.') {
      // Whatever is left of the source's current part is dropped, so "a.*" maps "report.doc" to
      // "a.doc".
      const std::size_t dot = source.find('.', i);
      i = dot == std::string_view::npos ? source.size() : dot + 1;
      out += '.';
    } else {
      out += c;
      // A literal replaces one source character, which keeps a later "?" at the same column; it
      // stops at a dot so that the extension stays whole.
      if (i < source.size() && source[i] != '.') ++i;
    }
  }
  // "*.*" on "readme" builds "readme."; the dot with nothing after it goes. The names "." and ".."
  // stay as they are.
  if (out.size() > 1 && out.back() == '.' && out != "..") out.pop_back();
  return out;
}

// The source's own path is dropped. A specification that ends in its path has an empty pattern and
// keeps the found name.
std::string TargetName(std::string_view targetSpec, std::string_view sourceName) {
  const std::string path = PathPart(targetSpec);
  const std::string pattern = NamePart(targetSpec);
  const std::string name = NamePart(sourceName);
  return path + (pattern.empty() ? name : EditName(name, pattern));
}

RangeFilter& CopyRanges() {
  static RangeFilter filter;
  return filter;
}

void PrintCount(std::uint64_t count, std::string_view verb) {
  Print("%6Lu %s %s", count, count == 1 ? "file" : "files", verb);
}

int AskFileQuestion(std::string_view text) { return AskYesNo(text, true); }

int ParseFileSwitches(std::string& args, std::string_view letters, std::uint32_t& bits, bool leadingOnly) {
  // Reset first, so that a selection made by an earlier command does not carry over.
  FileAttributes() = AttributeSelection{};
  const char switchChar = Options().SwitchChar;
  std::string scan = args;
  std::size_t from = 0, start = 0, end = 0;
  while (NextArgument(scan, from, "`\"", start, end)) {
    const std::string_view word = std::string_view(scan).substr(start, end - start);
    if (word.empty() || word[0] != switchChar) {
      if (leadingOnly) break;
      continue;
    }
    // The specification is passed with its colon: "/A:-rh" hands over ":-rh". This pass only reads
    // a copy; ParseSwitches then works on args itself.
    if (word.size() >= 3 && UpperAscii(word[1]) == 'A' && word[2] == ':') ParseAttributeSpec(word.substr(2));
  }
  return ParseSwitches(args, letters, bits, leadingOnly);
}

// Each attribute has a fixed column, so read-only with archive gives "R__A_".
std::string AttributeText(std::uint8_t a) {
  std::string t = "_____";
  if (a & os::kAttrReadOnly) t[0] = 'R';
  if (a & os::kAttrHidden) t[1] = 'H';
  if (a & os::kAttrSystem) t[2] = 'S';
  if (a & os::kAttrArchive) t[3] = 'A';
  if (a & os::kAttrDirectory) t[4] = 'D';
  return t;
}

std::string WithoutTrailingSeparators(std::string name) {
  // A lone separator and a drive root such as "c:\" keep theirs, since without it they would name
  // something else.
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && !(name.size() == 3 && name[1] == ':'))
    name.pop_back();
  return name;
}

bool IsRootOrCurrent(std::string_view directory) {
  const std::string name = WithoutTrailingSeparators(std::string(directory));
  // Expects a full path: any name of three characters or fewer passes as a root.
  if (name.size() <= 3) return true;
  const char drive = UpperAscii(name[0]);
  // The comparison is with the current directory of the path's own drive, which need not be the
  // current drive.
  const std::string current = std::string(1, drive) + ":" + os::CurrentDirectory(drive);
  return EqualNoCase(WithoutTrailingSeparators(current), name);
}

}  // namespace kesh
