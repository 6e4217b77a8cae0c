// FindFile: one entry at a time over a file specification with include lists,
// sets, attribute selection and range filters.
#include <algorithm>
#include <functional>
#include <string>

#include "config/options.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "os/errors.h"

namespace kesh {
namespace {

// Letters are folded to capitals, so "_" (0x5F) sorts after "Z". When one folded name begins the
// other, the shorter comes first. Names that differ only in case fall back to a byte comparison,
// which keeps their order fixed from run to run.
bool LessIgnoringCase(const os::DirectoryEntry& a, const os::DirectoryEntry& b) {
  const auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  const std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int d = up(static_cast<unsigned char>(a.name[i])) - up(static_cast<unsigned char>(b.name[i]));
    if (d != 0) return d < 0;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

// Splits the first element off an include list: ";" separates outside double
// quotes and square brackets.
std::string TakeElement(std::string& spec) {
  // Quote state and bracket depth are tracked so that "[a;b]*.c;d.h" yields "[a;b]*.c" and leaves
  // "d.h". A "]" without an open "[" is ignored, since a negative depth would stop later
  // semicolons from separating.
  bool quoted = false;
  int brackets = 0;
  std::size_t i = 0;
  for (; i < spec.size(); ++i) {
    const char c = spec[i];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && c == '[')
      ++brackets;
    else if (!quoted && c == ']' && brackets > 0)
      --brackets;
    else if (!quoted && brackets == 0 && c == ';')
      break;
  }
  std::string element = spec.substr(0, i);
  // The semicolon goes with the element, so "a.c;" leaves an empty spec and FindFile ends there
  // instead of trying an empty name.
  spec.erase(0, i < spec.size() ? i + 1 : i);
  return element;
}

// The error a failed search reports: what kept the directory from being read,
// else a missing file.
int SearchError(int code) {
  switch (code) {
    case os::kErrorPathNotFound:
    case os::kErrorAccessDenied:
    case os::kErrorFilenameExceedRange: return code;
    default: return os::kErrorFileNotFound;
  }
}

std::string CleanElement(std::string element) {
  std::erase(element, '"');
  while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.pop_back();
  return element;
}

bool IsDriveRoot(const std::string& directory) {
  // An empty path part means the current directory, so it is resolved as "."; only a result as
  // short as "C:\" counts as a root.
  const std::optional<std::string> full = MakeFullPath(directory.empty() ? std::string(".") : directory, true);
  return full && full->size() <= 3 && full->size() >= 2 && (*full)[1] == ':';
}

// Prepares the search of one element. False when the directory cannot be read
// (error in code).
bool StartElement(const std::string& element, FindContext& ctx, int& code) {
  // The path part is stored before anything can fail, because FindFile puts it in front of later
  // list elements even when this one does not start.
  ctx.pathPart = PathPart(element);
  ctx.pattern = NamePart(element);
  ctx.wildcards = HasWildcards(ctx.pattern);
  ctx.listing.clear();
  ctx.next = 0;
  code = ctx.lastError = 0;
  ctx.prefiltered = false;
  if (element.size() > kMaxPath) {
    code = ctx.lastError = os::kErrorFilenameExceedRange;
    return false;
  }
  // Without wildcards the entry is read directly and becomes a listing of one, so FindFile's loop
  // and Accepted treat both kinds of element alike.
  if (!ctx.wildcards) {
    std::string name = element;
    // Trailing separators are dropped to read the directory itself: "src\" is looked up as "src",
    // while the three characters of "C:\" stay.
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && !(name.size() == 3 && name[1] == ':'))
      name.pop_back();
    os::DirectoryEntry e;
    code = os::ReadEntry(name, e);
    if (code != 0) {
      // A missing name is no fault of its directory.
      if (code != os::kErrorFileNotFound) ctx.lastError = code;
      return false;
    }
    // A name that ended in a separator had no name part. Splitting it again turns "a\src\" into
    // path "a\" and pattern "src", so the result is built correctly and Accepted's match has a
    // name to test.
    if (ctx.pattern.empty()) {
      ctx.pathPart = PathPart(name);
      ctx.pattern = e.name;
    }
    ctx.listing.push_back(std::move(e));
    return true;
  }
  const std::string& pattern = ctx.pattern;
  // "*" and "*.*" match every name: no test per name.
  const bool everything = pattern == "*" || pattern == "*.*";
  std::function<bool(std::string_view)> keep;
  // The pattern is captured by reference, so ctx.pattern must not change while the directory is
  // being read.
  if (!everything) keep = [&pattern](std::string_view name) { return WildcardMatch(pattern, name, true) == 0; };
  code = os::ReadHostDirectory(ctx.pathPart.empty() ? std::string_view(".") : ctx.pathPart, ctx.listing, keep,
                               ctx.fields | os::kFieldAttributes);
  if (code != 0) {
    ctx.lastError = code;
    return false;
  }
  // A drive's root has no "." and ".." (on the host they lead above the drive).
  if (IsDriveRoot(ctx.pathPart))
    std::erase_if(ctx.listing, [](const os::DirectoryEntry& e) { return e.name == "." || e.name == ".."; });
  ctx.prefiltered = true;
  if (ctx.sorted) std::sort(ctx.listing.begin(), ctx.listing.end(), LessIgnoringCase);
  return true;
}

// The tests are cumulative: a hidden entry needs kFindHidden even when the attribute selection
// requires the hidden bit, because the flag is checked first.
bool Accepted(const os::DirectoryEntry& e, std::uint16_t flags, const FindContext& ctx) {
  const bool dots = e.name == "." || e.name == "..";
  const bool dir = (e.attributes & os::kAttrDirectory) != 0;
  if ((e.attributes & os::kAttrHidden) && !(flags & kFindHidden)) return false;
  if ((e.attributes & os::kAttrSystem) && !(flags & kFindSystem)) return false;
  if ((flags & kFindSkipDots) && dots) return false;
  if ((flags & kFindOnlyDirectories) && (!dir || dots)) return false;
  if (dir && !(flags & (kFindDirectories | kFindOnlyDirectories))) return false;
  if (flags & kFindApplyAttributes) {
    const AttributeSelection& sel = FileAttributes();
    // All required bits must be present, but a single excluded bit is enough to reject. With H and
    // S required, an entry that is only hidden fails.
    if ((e.attributes & sel.required) != sel.required) return false;
    if (e.attributes & sel.excluded) return false;
  }
  if ((flags & kFindApplyRanges) && !PassesRanges(e, ctx.ranges)) return false;
  // A listing read through the pattern holds only names it matches.
  return ctx.prefiltered || WildcardMatch(ctx.pattern, e.name, true) == 0;
}

std::string DisplayCase(std::string name, bool longNames) {
  if (longNames) return name;
  const bool upper = Options().UpperCase != 0;
  for (char& c : name) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

}  // namespace

// One selection serves the whole program. Accepted reads it for each entry under
// kFindApplyAttributes, so parsing another "/A" in the middle of a search changes what the rest of
// that search accepts.
AttributeSelection& FileAttributes() {
  static AttributeSelection selection;
  return selection;
}

std::size_t ParseAttributeSpec(std::string_view text) {
  AttributeSelection& sel = FileAttributes();
  // Each parse starts from an empty selection, so nothing carries over from an earlier "/A"; "N"
  // and "_" add no bit, and "/A:N" therefore lets any attributes pass.
  sel = AttributeSelection{};
  std::size_t i = 0;
  if (i < text.size() && text[i] == ':') ++i;
  bool exclude = false;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]);
    if (c == '-') {
      exclude = true;
      continue;
    }
    std::uint8_t bit = 0;
    switch (c) {
      case 'R': bit = os::kAttrReadOnly; break;
      case 'H': bit = os::kAttrHidden; break;
      case 'S': bit = os::kAttrSystem; break;
      case 'D': bit = os::kAttrDirectory; break;
      case 'A': bit = os::kAttrArchive; break;
      case 'N':
      case '_': break;
      // A "-" just before the unknown character is handed back too: for "D-X" the result is 1, the
      // position of the "-".
      default: return exclude ? i - 1 : i;
    }
    // Setting a bit on one side clears it on the other, so the last mention wins: "R-R" ends with
    // R excluded only.
    if (exclude) {
      sel.excluded |= bit;
      sel.required &= static_cast<std::uint8_t>(~bit);
    } else {
      sel.required |= bit;
      sel.excluded &= static_cast<std::uint8_t>(~bit);
    }
    // A "-" covers just the next letter: "-RH" excludes R and requires H.
    exclude = false;
  }
  return i;
}

os::DirectoryEntry& FoundEntry(FindContext& ctx) {
  // FindFile advances next past the entry it returns, hence the minus one. Once the listing is
  // cleared the copy in ctx.entry is returned instead. A reference into the listing is good only
  // until the search moves to another element.
  return ctx.next > 0 && ctx.next <= ctx.listing.size() ? ctx.listing[ctx.next - 1] : ctx.entry;
}

// The listing position lives in ctx and the unread elements in spec, so the caller must pass the
// same two objects, untouched, to each following call.
bool FindFile(bool first, std::string& spec, std::uint16_t flags, FindContext& ctx, std::string* result) {
  bool freshElement = first;
  bool reported = false;  // the element's failure to start was reported already
  if (first) {
    const std::string element = CleanElement(TakeElement(spec));
    // Decided once from the first element; later elements share its path and so its drive.
    ctx.longNames = UsesLongNames(element);
    int code = 0;
    if (!StartElement(element, ctx, code)) {
      ctx.listing.clear();
      if (!(flags & kFindQuiet)) ReportError(SearchError(code), element);
      if (spec.empty()) return false;
      // With more elements left the search goes on. The listing is empty, so the loop below moves
      // straight to the next element, and this flag prevents a second report for the failed one.
      reported = true;
      freshElement = true;
    }
  }
  for (;;) {
    while (ctx.next < ctx.listing.size()) {
      const os::DirectoryEntry& e = ctx.listing[ctx.next++];
      if (!Accepted(e, flags, ctx)) continue;
      // Returns before result or ctx.entry is written; the caller gets the entry through
      // FoundEntry.
      if (flags & kFindNoName) return true;
      ctx.entry = e;
      // With result, the case change goes into that string alone and ctx.entry.name keeps the case
      // found on disk.
      if (result) {
        *result = ctx.pathPart + DisplayCase(e.name, ctx.longNames);
      } else if (!(flags & kFindKeepCase)) {
        ctx.entry.name = DisplayCase(ctx.entry.name, ctx.longNames);
      }
      return true;
    }
    if (first && freshElement && !(flags & kFindQuiet) && !reported)
      ReportError(os::kErrorFileNotFound, ctx.pathPart + ctx.pattern);
    ctx.listing.clear();
    if (spec.empty()) return false;
    // The next element of the include list names a file in the same directory.
    std::string element = CleanElement(TakeElement(spec));
    // Later elements are bare names: "src\a*.c;b*.h" searches "src\b*.h" second, but
    // "a*.c;sub\b.h" is a syntax error. Clearing spec makes any further call end the search.
    if (element.find_first_of("\\/:") != std::string::npos) {
      ReportError(kSyntaxError, element + (spec.empty() ? "" : ";" + spec));
      spec.clear();
      return false;
    }
    int code = 0;
    const std::string full = ctx.pathPart + element;
    if (!StartElement(full, ctx, code)) {
      ctx.listing.clear();
      if (first && !(flags & kFindQuiet)) ReportError(os::kErrorFileNotFound, full);
      reported = true;
    } else {
      reported = false;
    }
    freshElement = true;
  }
}

}  // namespace kesh
