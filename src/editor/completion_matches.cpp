/*
 * Gathers the replacements for the word being completed: matching files first, then, for a bare
 * command word, commands, aliases and PATH programs. CompletionMatches settles the pattern, since
 * "..." has to be expanded before the wildcard is added, and AddFiles and AddCommands append to
 * one shared list. AddCommands runs second because it skips names the files already put there.
 * OfferedAsProgram decides for both which files count as commands.
 */
#include "editor/completion_matches.h"

#include <algorithm>
#include <set>

#include "core/commands.h"
#include "core/launch.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/directory.h"
#include "os/paths.h"
#include "os/process.h"
#include "text/ascii.h"
#include "text/byte_set.h"
#include "text/path_parts.h"

namespace kesh {
namespace {

// Characters that would split a name or change a command line.
constexpr ByteSet kNeedsQuotes(" \t,&()|<>^");

std::string Quoted(std::string name) {
  if (kNeedsQuotes.FindIn(name) == std::string::npos) return name;
  return "\"" + name + "\"";
}

bool HasExtension(std::string_view pattern) {
  // Only the name part is searched, so a dot in a directory name does not count as an extension.
  const std::string name = NamePart(pattern);
  return name.find('.') != std::string::npos;
}

// Three tests in turn: a known executable extension, an environment variable named after the
// extension, and last a probe of the file itself, made only when the first two leave the question
// open.
bool OfferedAsProgram(std::string_view directory, const os::DirectoryEntry& entry) {
  const std::string extension = LowerCopy(ExtensionPart(entry.name));
  for (std::string_view known : kExecutableExtensions)
    if (extension == known) return true;
  if (!extension.empty() && FindEnvVar(extension)) return true;
  const std::string full = AppendName(directory.empty() ? "." : directory, entry.name);
  return os::ProbeProgramFile(os::HostPath(full)).executable;
}

// The names of the directory of pattern that match it.
void AddFiles(const CompletionRequest& request, const std::string& wildcard, std::vector<std::string>& out) {
  const std::string directory = PathPart(request.pattern);
  const std::string namePattern = NamePart(wildcard);
  std::vector<os::DirectoryEntry> entries;
  if (os::ReadHostDirectory(directory.empty() ? "." : directory, entries, [&](std::string_view name) {
        return name != "." && name != ".." && WildcardMatch(namePattern, name);
      }) != 0)
    return;
  // Sorted here because the keys step through the list in this order; the comparison is
  // case-sensitive.
  std::sort(entries.begin(), entries.end(),
            [](const os::DirectoryEntry& a, const os::DirectoryEntry& b) { return a.name < b.name; });
  // A match added by F10 is an argument, so directories then get no backslash and files that are
  // no programs stay in.
  const bool programRules = request.firstWord && !request.addition;
  for (const os::DirectoryEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string replacement = directory + entry.name;
    if (programRules) {
      // The backslash goes on before Quoted runs, so for a name with a blank it ends up inside the
      // quotes.
      if (entry.attributes & os::kAttrDirectory)
        replacement += '\\';
      else if (!OfferedAsProgram(directory, entry))
        continue;
    }
    out.push_back(Quoted(std::move(replacement)));
  }
}

// Internal commands, aliases and programs along PATH for a first word.
void AddCommands(std::string_view prefix, std::vector<std::string>& out) {
  // The set both sorts the names and drops duplicates, such as a program found in two PATH
  // directories.
  std::set<std::string> names;
  // A prefix without capitals gets command names in lower case; one capital in it keeps the
  // spelling of the command table.
  const bool lower = std::none_of(prefix.begin(), prefix.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  for (const CommandEntry& command : Commands()) {
    if (StartsWithNoCase(command.name, prefix) && std::string_view(command.name) != "?")
      names.insert(lower ? LowerCopy(command.name) : std::string(command.name));
  }
  for (std::string_view entry : ListEntries(AliasList())) {
    const std::string_view name = entry.substr(0, entry.find('='));
    // Names beginning with "@" are keystroke aliases, not commands to type.
    if (!name.empty() && name[0] != '@' && StartsWithNoCase(name, prefix)) {
      std::string plain(name);
      // Stars are dropped from the offered name: "wh*ereis" is offered as "whereis".
      std::erase(plain, '*');
      names.insert(std::move(plain));
    }
  }
  const std::optional<std::string> path = FindEnvVar("PATH");
  std::string_view rest = path ? std::string_view(*path) : std::string_view();
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string directory(rest.substr(0, end));
    // The min keeps remove_prefix within the view when the last directory has no semicolon after
    // it. The view points into path, which has to outlive this loop.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (directory.empty()) continue;
    std::vector<os::DirectoryEntry> entries;
    os::ReadHostDirectory(directory, entries, [&](std::string_view name) {
      // Unlike commands and aliases, program files must match the prefix in case too.
      return name.size() >= prefix.size() && name.substr(0, prefix.size()) == prefix;
    });
    for (const os::DirectoryEntry& entry : entries)
      if (!(entry.attributes & os::kAttrDirectory) && OfferedAsProgram(directory, entry)) names.insert(entry.name);
  }
  for (const std::string& name : names)
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
}

}  // namespace

std::vector<std::string> CompletionMatches(const CompletionRequest& given) {
  std::vector<std::string> out;
  CompletionRequest request = given;
  // "..." stands for the parent's parent: the directory part is expanded.
  if (request.pattern.find("...") != std::string::npos) {
    const std::string directory = PathPart(request.pattern);
    // With a directory part only that part is expanded and the name is put back after it;
    // otherwise the whole word is expanded. If no full path results, the pattern stays as typed.
    if (const auto full = MakeFullPath(directory.empty() ? request.pattern : directory, true)) {
      std::string expanded = *full;
      if (!expanded.empty() && expanded.back() != '\\') expanded += '\\';
      request.pattern = directory.empty() ? expanded : expanded + NamePart(request.pattern);
    }
  }
  const bool fat = !UsesLongNames(request.pattern.empty() ? "." : request.pattern);
  // Without long names, "read" becomes "read*.*"; with them it becomes "read*". A pattern that
  // already has a dot, such as "read.t", becomes "read.t*" either way.
  const std::string wildcard = request.pattern + (HasExtension(request.pattern) || !fat ? "*" : "*.*");
  AddFiles(request, wildcard, out);
  // An empty word is left out because every command, alias and program would begin with it.
  if (request.firstWord && !request.addition && PathPart(request.pattern).empty() && !request.pattern.empty())
    AddCommands(request.pattern, out);
  return out;
}

}  // namespace kesh
