/*
 * Turns one argument text into the argv strings for a Linux program. ProgramArguments has
 * SplitRuntimeWords cut the text into words, with quotes removed and flags recording how they were
 * quoted, then treats each word according to those flags and its text. Wildcard words go through
 * ExpandWildcard and can yield several arguments; other words yield exactly one. The wildcard and
 * backslash cases both ask HostDirectoryPart whether the directory exists, and pass the word on as
 * written when it does not.
 */
#include "os/argv.h"

#include "os/directory.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "os/paths.h"
#include "text/single_quotes.h"

namespace kesh::os {

std::vector<RawWord> SplitRuntimeWords(std::string_view text) {
  std::vector<RawWord> words;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    RawWord word;
    bool inQuotes = false;
    while (i < n && (inQuotes || (text[i] != ' ' && text[i] != '\t'))) {
      if (text[i] == '\\') {
        std::size_t slashes = 0;
        while (i < n && text[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && text[i] == '"') {
          // 2n backslashes and a quote: n backslashes, the quote groups;
          // 2n+1: n backslashes and a literal quote.
          word.text.append(slashes / 2, '\\');
          // An odd count takes the quote as text and steps past it; an even count leaves i on the
          // quote, so the next pass treats it as a grouping quote. Three backslashes and a quote
          // give one backslash and a quote character.
          if (slashes % 2) {
            word.text += '"';
            ++i;
          }
        } else {
          // Backslashes with no double quote after them are all kept, so C:\dir\file comes through
          // whole.
          word.text.append(slashes, '\\');
        }
        continue;
      }
      if (text[i] == '\'' && !inQuotes) {
        // A pair of single quotes holds its text literally; a lone or
        // mid-word one is an ordinary character ("don't").
        const std::size_t close = SingleQuoteEnd(text, i);
        if (close != std::string_view::npos) {
          word.text.append(text.substr(i + 1, close - i - 1));
          word.quoted = word.literal = true;
          i = close + 1;
          continue;
        }
      }
      if (text[i] == '"') {
        // The flag covers the whole word: "a"*.c becomes a*.c and is not expanded.
        word.quoted = true;
        if (inQuotes && i + 1 < n && text[i + 1] == '"') {  // "" inside quotes: one quote
          word.text += '"';
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++i;
        continue;
      }
      word.text += text[i++];
    }
    // A word is stored even when its text is empty, so "" still yields an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

bool IsDirectory(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "C:", "C:\..." or "C:/..." naming a mapped drive.
bool StartsWithDrive(std::string_view word) {
  if (word.size() < 2 || word[1] != ':') return false;
  const char d = word[0];
  if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) return false;
  if (word.size() > 2 && word[2] != '\\' && word[2] != '/') return false;
  return DriveExists(static_cast<char>(d & ~0x20));
}

bool HasWildcard(std::string_view word) {
  if (word.find_first_of("*?") != std::string_view::npos) return true;
  const auto open = word.find('[');
  return open != std::string_view::npos && word.find(']', open + 1) != std::string_view::npos;
}

std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The directory part of a word converted for the host (kept relative when it
// was relative), or nullopt when it does not name an existing directory.
bool HostDirectoryPart(std::string_view dir, std::string& host) {
  // A word without a directory part means the current directory; host stays empty so that names
  // found there get no "./" in front.
  if (dir.empty()) {
    host.clear();
    return true;
  }
  const bool absolute = StartsWithDrive(dir) || dir[0] == '\\' || dir[0] == '/';
  host = absolute ? HostPath(dir) : Slashed(std::string(dir));
  const std::string probe = host.empty() ? "." : host;
  if (!IsDirectory(probe)) return false;
  if (host.back() != '/') host += '/';
  return true;
}

// Only the last component may hold wildcards: src\*.c can give src/a.c, while s*\a.c is passed on
// unchanged.
void ExpandWildcard(const std::string& word, const NameMatcher& match, std::vector<std::string>& out) {
  const auto cut = word.find_last_of("\\/");
  const std::string dir = cut == std::string::npos ? "" : word.substr(0, cut + 1);
  const std::string pattern = cut == std::string::npos ? word : word.substr(cut + 1);
  std::string hostDir;
  std::vector<std::string> names;
  if (!pattern.empty() && !HasWildcard(dir) && HostDirectoryPart(dir, hostDir)) {
    if (DIR* d = ::opendir(hostDir.empty() ? "." : hostDir.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && pattern[0] != '.') continue;  // hidden unless asked for
        if (!match(pattern, name)) continue;
        // Files EXCEPT hides are left out, as the internal commands leave them out.
        std::string path = hostDir + std::string(name);
        if (!HasHiddenAttribute(path.empty() ? std::string(name) : path)) names.push_back(std::move(path));
      }
      ::closedir(d);
    }
  }
  if (names.empty()) {
    out.push_back(word);
    return;
  }
  std::sort(names.begin(), names.end());
  out.insert(out.end(), names.begin(), names.end());
}

}  // namespace

std::vector<std::string> ProgramArguments(std::string_view text, const NameMatcher& match) {
  std::vector<std::string> out;
  for (RawWord& w : SplitRuntimeWords(text)) {
    // The order of these cases decides what quoting prevents: double quotes stop wildcard and
    // backslash conversion but not drive paths, single quotes stop all three.
    if (!w.quoted && HasWildcard(w.text)) {
      ExpandWildcard(w.text, match, out);
    } else if (w.literal) {
      out.push_back(std::move(w.text));
    } else if (StartsWithDrive(w.text)) {
      out.push_back(HostPath(w.text));
    } else if (!w.quoted && w.text.find('\\') != std::string::npos) {
      const auto cut = w.text.find_last_of('\\');
      std::string hostDir;
      if (HostDirectoryPart(std::string_view(w.text).substr(0, cut + 1), hostDir))
        out.push_back(w.text[0] == '\\' ? HostPath(w.text) : Slashed(w.text));
      else
        out.push_back(w.text);
    } else {
      out.push_back(std::move(w.text));
    }
  }
  return out;
}

}  // namespace kesh::os
