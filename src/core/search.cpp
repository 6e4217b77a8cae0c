// The program search: the named place, or the current directory and PATH;
// the executable extensions in order, then the executable-extension
// variables, then (for Linux programs) the executable file of the name itself.
#include <algorithm>
#include <optional>

#include "core/launch.h"
#include "lists/lists.h"
#include "os/dir_cache.h"
#include "os/path_env.h"
#include "os/paths.h"
#include "os/process.h"

namespace kesh {

namespace {

constexpr std::size_t kMaxPathElement = 255;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "..." (and more dots) as a path component: each dot beyond the first is one
// directory up.
std::string ExpandDots(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    const bool atStart = i == 0 || IsSeparator(name[i - 1]) || name[i - 1] == ':';
    std::size_t dots = 0;
    while (atStart && i + dots < name.size() && name[i + dots] == '.') ++dots;
    const bool whole = dots >= 3 && (i + dots == name.size() || IsSeparator(name[i + dots]));
    if (whole) {
      for (std::size_t k = 1; k < dots; ++k) out += k == 1 ? ".." : "\\..";
      i += dots;
    } else {
      out += name[i++];
    }
  }
  return out;
}

std::vector<std::string> ExtensionVariables() {
  std::vector<std::string> exts;
  for (std::string_view entry : ListEntries(EnvList())) {  // no copy of every value
    const auto eq = entry.find('=');
    if (entry.size() > 1 && entry[0] == '.' && eq != std::string::npos && eq > 1)
      exts.emplace_back(entry.substr(0, eq));
  }
  return exts;
}

struct Candidate {
  std::string shell;  // the shell name tried
  std::string host;   // its host path, case as on disk
};

// One place the search looks in. Its directory is taken as spelled; only when
// that does not exist is it looked up without regard to case (once), or found
// missing, which ends the look there. Each candidate is then one entry of it.
class Place {
 public:
  explicit Place(const std::string& base) : base_(base) {
    const auto cut = base.find_last_of("\\/:");
    directoryName_ = cut == std::string::npos ? std::string(".") : base.substr(0, cut + 1);
    file_ = cut == std::string::npos ? base : base.substr(cut + 1);
    if (std::string exact = os::ExactHostPath(directoryName_); !exact.empty()) directory_ = std::move(exact);
  }

  // Known to hold no candidate at all: no entry begins with the name.
  bool HoldsNone() const {
    if (!directory_ || file_.empty()) return true;  // Existing finds nothing either
    return os::AnyEntryStartsWith(*directory_, file_) == false;
  }

  // The candidate with this ending ("" for the name itself) when it is a file.
  std::optional<Candidate> Existing(std::string_view ending, bool mustExecute = false) {
    if (!directory_ || file_.empty()) return std::nullopt;
    const std::string name = file_ + std::string(ending);
    os::EntryLookup entry = os::LookUpEntry(*directory_, name);
    if (!entry.directoryExists && !resolved_) {
      resolved_ = true;
      directory_ = os::ExistingHostPath(directoryName_);
      if (!directory_) return std::nullopt;
      entry = os::LookUpEntry(*directory_, name);
    }
    resolved_ = true;
    if (!entry.path) return std::nullopt;
    const auto facts = os::ProbeProgramFile(*entry.path);
    if (!facts.exists || (mustExecute && !facts.executable)) return std::nullopt;
    return Candidate{base_ + std::string(ending), std::move(*entry.path)};
  }

 private:
  std::string base_, directoryName_, file_;
  std::optional<std::string> directory_;
  bool resolved_ = false;  // the directory's spelling is settled
};

// The executable-extension variables, read once for one search (the
// environment does not change during it).
class ExtensionList {
 public:
  const std::vector<std::string>& Get() {
    if (!read_) exts_ = ExtensionVariables();
    read_ = true;
    return exts_;
  }

 private:
  bool read_ = false;
  std::vector<std::string> exts_;
};

// Steps 3 and 4 for one place.
std::optional<Candidate> TryCandidate(const std::string& base, bool hasExtension, bool tryExtensions,
                                      ExtensionList& variables) {
  Place place(base);
  if (place.HoldsNone()) return std::nullopt;
  if (hasExtension)
    if (auto c = place.Existing("")) return c;
  if (!hasExtension || tryExtensions) {
    for (std::string_view ext : kExecutableExtensions)
      if (auto c = place.Existing(ext)) return c;
    for (const std::string& ext : variables.Get())
      if (auto c = place.Existing(ext)) return c;
  }
  if (!hasExtension)
    if (auto c = place.Existing("", true)) return c;
  return std::nullopt;
}

// The last file found and its host path, so that starting it does not ask
// the system for the path the search has just found.
struct LastFound {
  std::string shell, host;
};
LastFound& LastFoundFile() {
  static LastFound last;
  return last;
}

std::string Found(const Candidate& c) {
  // The shell name of what is on disk, so the case shown is the file's own.
  const std::string full = os::ShellName(c.host);
  std::string found = full.empty() ? os::FullName(c.shell) : full;
  LastFoundFile() = LastFound{found, c.host};
  return found;
}

std::vector<std::string> PathElements() {
  std::vector<std::string> elements = os::PathDirectories(FindEnvVar("PATH").value_or(""));
  for (std::string& element : elements)
    if (element.size() > kMaxPathElement) element.resize(kMaxPathElement);
  return elements;
}

std::string JoinDirectory(const std::string& dir, std::string_view file) {
  if (dir == ".") return std::string(file);
  std::string joined = dir;
  const bool hostStyle = dir.find('\\') == std::string::npos && dir.find('/') != std::string::npos;
  if (!IsSeparator(joined.back()) && joined.back() != ':') joined += hostStyle ? '/' : '\\';
  return joined + std::string(file);
}

}  // namespace

std::string SearchProgram(std::string_view typed) {
  if (typed.empty()) return {};
  const os::ListingScope oneLookAtEachDirectory;
  std::string name(typed);
  const auto cut = name.find_last_of("\\/:");
  const std::string fileName = cut == std::string::npos ? name : name.substr(cut + 1);
  const auto dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot + 1 < fileName.size() && dot > 0;
  // Only a name with an extension needs to know the file system (reading
  // it costs a look at the mount table).
  const char drive = name.size() > 1 && name[1] == ':' ? static_cast<char>(name[0] & ~0x20) : os::CurrentDrive();
  const bool tryExtensions = hasExtension && !os::IsFatDrive(drive);

  if (name.find("...") != std::string::npos) {
    name = os::FullName(ExpandDots(name));
    if (name.empty()) return {};
  }
  ExtensionList variables;
  if (cut != std::string::npos || name != typed) {
    auto c = TryCandidate(name, hasExtension, tryExtensions, variables);
    return c ? Found(*c) : std::string();
  }

  const auto elements = PathElements();
  const bool dotLater = std::find(elements.begin() + (elements.empty() ? 0 : 1), elements.end(), ".") != elements.end();
  if (!dotLater && os::CurrentDirectoryIsSafe())
    if (auto c = TryCandidate(name, hasExtension, tryExtensions, variables)) return Found(*c);
  for (const std::string& dir : elements) {
    if (auto c = TryCandidate(JoinDirectory(dir, name), hasExtension, tryExtensions, variables)) return Found(*c);
  }
  return {};
}

std::string FoundHostPath(std::string_view found) {
  const LastFound& last = LastFoundFile();
  return !last.shell.empty() && found == last.shell ? last.host : os::HostPath(found);
}

}  // namespace kesh
