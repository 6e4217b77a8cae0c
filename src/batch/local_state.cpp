// SETLOCAL and ENDLOCAL state of a frame: the environment, the aliases and
// the current drive and directory. The alias list offers no way yet to copy
// it whole, so aliases are not saved for now.
#include <string>

#include "batch/batch_internal.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/paths.h"

namespace kesh {
namespace {

// A copy of the environment's entries, each ended by a NUL.
std::string SavedEnvironment() {
  std::string block;
  for (const std::string& entry : EnvironmentStrings()) {
    block += entry;
    block += '\0';
  }
  return block;
}

}  // namespace

void RestoreEnvironment(const std::string& block) {
  std::vector<std::string> names;
  for (const std::string& entry : EnvironmentStrings()) names.push_back(entry.substr(0, entry.find('=')));
  for (const std::string& name : names) SetEnvVar(name, "");
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t end = block.find('\0', i);
    const std::string entry = block.substr(i, end == std::string::npos ? std::string::npos : end - i);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos && eq > 0) SetEnvVar(entry.substr(0, eq), entry.substr(eq + 1));
    i = end == std::string::npos ? block.size() : end + 1;
  }
}

std::string SavedAliases() { return {}; }
void RestoreAliases(const std::string&) {}

void SaveLocalState(BatchFrame& frame) {
  frame.savedEnvironment = SavedEnvironment();
  frame.savedAliases = SavedAliases();
  const char drive = os::CurrentDrive();
  const std::string dir = os::CurrentDirectory(drive);
  std::string full;
  full += drive;
  full += ':';
  if (dir.empty() || dir[0] != '\\') full += '\\';
  full += dir;
  frame.savedDirectory = full;
}

int RestoreLocalState(BatchFrame& frame) {
  if (frame.savedEnvironment) RestoreEnvironment(*frame.savedEnvironment);
  if (frame.savedAliases) RestoreAliases(*frame.savedAliases);
  frame.savedEnvironment.reset();
  frame.savedAliases.reset();
  int rc = 0;
  if (frame.savedDirectory) {
    rc = ChangeDirectory(*frame.savedDirectory, true, false);
    frame.savedDirectory.reset();
  }
  return rc;
}

[[gnu::weak]] int RunRexxScript() { return ReportError(126, "REXX"); }
int RunRexxForFrame() { return RunRexxScript(); }

}  // namespace kesh
