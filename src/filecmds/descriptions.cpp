// Reading and rewriting description files.
#include "filecmds/descriptions.h"

#include <string>
#include <unordered_set>

#include "config/options.h"
#include "filecmds/files.h"
#include "os/directory.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/files.h"
#include "os/replace_file.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr char kExtension = '\x04';  // Ctrl+D: data of other programs follows
constexpr char kEndOfFile = '\x1a';  // Ctrl+Z ends the file

// One line of a description file as read.
struct Line {
  // The views point into the text passed to SplitLines, so that text must outlive the lines.
  std::string_view whole;  // with its line end
  std::string_view name;
  std::string_view description;  // after the name and its blanks, to the line end
  // Set only if text follows the name and a blank; a bare name leaves it false.
  bool described = false;
};

// The lines of a file's text; a Ctrl+Z ends the text.
std::vector<Line> SplitLines(std::string_view text) {
  text = text.substr(0, text.find(kEndOfFile));
  std::vector<Line> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t next = end;
    // CR LF counts as one line end, a lone CR or LF as one too. For "a x\r\nb y" the first line
    // ends at 3 and the next starts at 5.
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    Line line;
    line.whole = text.substr(at, next - at);
    const std::string_view body = text.substr(at, end - at);
    std::size_t rest = std::string_view::npos;
    // Quotes let a name hold blanks. If the closing quote is missing, the rest of the line is the
    // name and there is no description.
    if (!body.empty() && body[0] == '"') {
      const std::size_t close = body.find('"', 1);
      line.name = body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      if (close != std::string_view::npos) rest = close + 1;
    } else {
      const std::size_t blank = body.find(' ');
      line.name = body.substr(0, blank);
      rest = blank;
    }
    if (rest != std::string_view::npos) {
      const std::size_t start = body.find_first_not_of(" \t", rest);
      // A blank must come directly after the name. In "my file" notes the closing quote is at 8,
      // rest is 9 and the description starts at 10; with no blank at 9 the line would count as
      // undescribed.
      if (start != std::string_view::npos && (rest < body.size() && (body[rest] == ' ' || body[rest] == '\t'))) {
        line.description = body.substr(start);
        line.described = true;
      }
    }
    // Blank and undescribed lines are returned too, because RewriteFile builds the new file from
    // these lines and would otherwise lose them.
    lines.push_back(line);
    at = next;
  }
  return lines;
}

// The part meant for people: it stops at a line end, Ctrl+D or Ctrl+Z, or at maxLength if that
// comes first.
std::string Shown(std::string_view description, std::size_t maxLength) {
  const std::size_t end = description.find_first_of("\r\n\x04\x1a");
  return std::string(description.substr(0, std::min(end, maxLength)));
}

// Reads the description file of a directory; a missing file is empty.
int ReadFileText(std::string_view directory, std::string& text, bool& exists) {
  text.clear();
  const std::string file = DescriptionFilePath(directory);
  exists = os::IsRegularFile(file);
  // Something other than a regular file under this name, such as a directory, is an error and not
  // a missing file.
  if (!exists) return os::PathExists(file) ? os::kErrorAccessDenied : 0;
  const int error = os::ReadWholeFile(file, text);
  // The file may vanish between the check and the read; that too counts as missing.
  if (error == os::kErrorFileNotFound || error == os::kErrorPathNotFound) {
    exists = false;
    return 0;
  }
  return error;
}

std::string DirectoryOf(std::string_view fullName) {
  std::string path = PathPart(fullName);
  return path.empty() ? std::string(".\\") : path;
}

// Upper-cased names of a directory's entries (no status calls).
std::unordered_set<std::string> EntryNames(std::string_view directory) {
  std::unordered_set<std::string> names;
  std::vector<os::DirectoryEntry> unused;
  os::ReadHostDirectory(directory, unused, [&names](std::string_view name) {
    // Folded the same way as the lookup in RewriteFile, so names match without regard to case.
    names.insert(UpperCopy(name));
    return false;
  });
  return names;
}

struct Rewrite {
  // A target with a description replaces its line, a target without one loses it, and purge can be
  // combined with either or stand alone with no target.
  std::string directory;
  std::string target;       // name part whose line goes (empty: none)
  std::string description;  // the line to add for target (empty: none)
  bool purge = false;
};

int RewriteFile(const Rewrite& job) {
  // Taken before the read and held until the function returns, so that reading, changing and
  // replacing the file form one step for others who take this lock.
  os::DirectoryLock lock(job.directory);
  if (lock.error()) return lock.error();
  std::string old;
  bool existed = false;
  if (int error = ReadFileText(job.directory, old, existed)) return error;
  if (!existed && job.description.empty()) return 0;

  std::unordered_set<std::string> present;
  if (job.purge) present = EntryNames(job.directory);
  std::string result;
  bool changed = !job.description.empty();
  const std::string_view kept = std::string_view(old).substr(0, old.find(kEndOfFile));
  // Ctrl+Z and what follows it are not carried over, so finding one is reason enough to rewrite
  // the file.
  if (kept.size() != old.size()) changed = true;
  for (const Line& line : SplitLines(old)) {
    const bool isTarget = !job.target.empty() && EqualNoCase(line.name, job.target);
    // Lines without a name, such as blank ones, survive a purge.
    const bool gone = job.purge && !line.name.empty() && !present.contains(UpperCopy(line.name));
    // All lines of the target go, duplicates included. Its new line is added at the end, so a
    // changed entry moves to the bottom of the file.
    if (isTarget || gone) {
      changed = true;
      continue;
    }
    result += line.whole;
  }
  if (!job.description.empty()) {
    // An old last line without a line end gets one first, or the new entry would run into it: "a
    // x" becomes "a x\r\n" before "b y\r\n" is added.
    if (!result.empty() && result.back() != '\n' && result.back() != '\r') result += "\r\n";
    // SplitLines ends an unquoted name at its first space, so a name with a space must be quoted
    // to be read back whole.
    const bool quote = job.target.find(' ') != std::string::npos;
    result += quote ? "\"" + job.target + "\"" : job.target;
    result += ' ';
    result += job.description;
    result += "\r\n";
  }
  if (!changed) return 0;

  const std::string file = DescriptionFilePath(job.directory);
  if (existed) {
    os::DirectoryEntry entry;
    if (os::ReadEntry(file, entry) == 0 && (entry.attributes & os::kAttrReadOnly)) return os::kErrorAccessDenied;
  }
  // With no line left the file is deleted instead of being left empty. If it is already gone, that
  // is no error.
  if (result.empty()) {
    const int error = existed ? os::DeleteFile(file) : 0;
    return error == os::kErrorFileNotFound ? 0 : error;
  }
  os::ReplacementFile replacement;
  if (int error = replacement.Create(file, 0666)) return error;
  if (existed) replacement.KeepTargetMetadata();
  std::size_t written = 0;
  // The whole text is written to the replacement before Commit puts it in place; a failed write
  // returns before that step.
  if (int error = os::WriteHandle(replacement.handle(), result.data(), result.size(), written)) return error;
  if (int error = replacement.Commit(true)) return error;
  // Only a newly made file gets these attributes; an existing one had its metadata kept above.
  if (!existed) os::WriteAttributes(file, os::kAttrHidden | os::kAttrArchive);
  return 0;
}

// The line end, Ctrl+Z or a quote in a name would break the file's lines.
bool WritableName(std::string_view name) { return name.find_first_of("\r\n\x1a\"") == std::string_view::npos; }

// Unlike Shown, this lets Ctrl+D through, so the data of other programs stays with the line.
std::string_view UpToLineEnd(std::string_view text) { return text.substr(0, text.find_first_of("\r\n\x1a")); }

}  // namespace

std::string DescriptionFilePath(std::string_view directory) {
  return AppendName(directory.empty() ? std::string_view(".\\") : directory, DescriptionFileName());
}

int ReadDescriptions(std::string_view directory, std::vector<Description>& out, std::size_t maxLength) {
  out.clear();
  std::string text;
  bool exists = false;
  if (int error = ReadFileText(directory, text, exists)) return error;
  for (const Line& line : SplitLines(text))
    if (line.described) out.push_back(Description{std::string(line.name), Shown(line.description, maxLength)});
  return 0;
}

// The first match wins, without regard to case. The result points into the list and holds only
// while the list is unchanged; null means no description.
const Description* FindDescription(const std::vector<Description>& list, std::string_view name) {
  for (const Description& d : list)
    if (EqualNoCase(d.name, name)) return &d;
  return nullptr;
}

// The role of text depends on the flags. For a plain read it receives the description; with
// kDescReplace it is the new description of source; otherwise it names the entry whose directory
// is updated, and with kDescWrite that entry takes over the source's description.
int UpdateDescriptions(std::string_view source, std::string& text, std::uint8_t flags) {
  if (!(flags & kDescAlways) && Options().Descriptions == 0) return 0;
  std::string current;  // the source's description, Ctrl+D data included
  bool found = false;
  if ((flags & kDescRead) && !source.empty()) {
    std::string file;
    bool exists = false;
    const int error = ReadFileText(DirectoryOf(source), file, exists);
    const std::string name = NamePart(source);
    for (const Line& line : SplitLines(file)) {
      if (!line.described || !EqualNoCase(line.name, name)) continue;
      current = std::string(line.description);
      found = true;
      break;
    }
    // kDescAlways only overrides the option, so it is masked out to recognize a plain read. Text
    // is then set even on an error, to empty.
    if ((flags & ~kDescAlways) == kDescRead) {
      text = found ? Shown(current, kDescriptionRead) : std::string();
      return error;
    }
    // A replacement goes on despite the error, since RewriteFile reads the file again itself and
    // returns what it meets there.
    if (error && !(flags & kDescReplace)) return error;
  }

  Rewrite job;
  job.purge = (flags & kDescPurge) != 0;
  std::string entry;  // full name of the entry whose line is replaced
  if (flags & kDescReplace) {
    entry = std::string(source);
    // Only the visible part is replaced: with an old line of old, Ctrl+D, data and the text new,
    // the result is new, Ctrl+D, data.
    const std::size_t extension = current.find(kExtension);
    const std::string tail = found && extension != std::string::npos ? current.substr(extension) : std::string();
    job.description = std::string(UpToLineEnd(text)) + std::string(UpToLineEnd(tail));
    job.target = NamePart(entry);
  } else if (flags & kDescWrite) {
    entry = text;
    // Without a description of its own the source leaves the target's file alone.
    if (!found && !job.purge) return 0;
    // If the source has no description but a purge was asked for, target stays empty and the
    // rewrite only purges.
    if (found) {
      job.description = std::string(UpToLineEnd(current));
      job.target = NamePart(entry);
    }
  } else {
    // Purge without a write: text only tells which directory to clean up.
    entry = text;
  }
  if (!WritableName(job.target)) return os::kErrorInvalidName;
  // Taken from entry, not source: a write changes the description file in the target's directory,
  // which may differ from the source's.
  job.directory = DirectoryOf(entry);
  return RewriteFile(job);
}

}  // namespace kesh
