// Running a found file by its kind: batch files, .CMD files, programs, and
// files of other extensions through their executable-extension variables.
#include "text/ascii.h"
#include "core/launch.h"

#include "core/launch_text.h"

#include "batch/batch.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/errors.h"
#include "os/process.h"
#include "os/paths.h"

namespace kesh {

namespace {

constexpr std::size_t kExtensionLineMax = 511;

// Extension of the file-name part, with its dot, upper-cased; "" when none.
std::string ExtensionOf(std::string_view path) {
  // Only the last dot of the file name counts, so "a.tar.gz" gives ".GZ"; a name whose only dot
  // comes first, such as ".profile", has no extension.
  const std::string_view file = launch_text::FileNamePart(path);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return UpperCopy(file.substr(dot));
}

}  // namespace

int AppType(std::string_view path) {
  // Decided by name alone, before the file is opened; other files are judged by their contents.
  if (ExtensionOf(path) == ".BAT") return kAppDos;
  switch (os::ReadExecutableFormat(FoundHostPath(path))) {
    case os::ExecutableFormat::Unreadable: return -os::kErrorFileNotFound;
    case os::ExecutableFormat::DosOrWindows: return kAppDos;
    default: return kAppWindowCompatible;
  }
}

// Compares upper-cased extensions, so ".cmd" and ".CMD" take the same path. The built-in kinds are
// tested first, and a variable named after one of them is not consulted here.
int LaunchProgram(std::string_view found, std::string_view arguments, std::string_view commandText) {
  const std::string ext = ExtensionOf(found);
  if (ext == ".CMD") return RunCmdFile(found, arguments, commandText);
  if (ext == ".BTM") return RunBatchFile(found, NthArg(commandText, 0), arguments, 0);
  if (ext.empty() || ext == ".COM" || ext == ".EXE" || ext == ".BAT") return RunProgram(found, arguments, commandText);
  // The variable's name is the extension with its dot, such as ".TXT"; unset or empty, the file is
  // started as a program.
  const auto command = FindEnvVar(ext);
  if (!command || command->empty()) return RunProgram(found, arguments, commandText);

  const std::string_view args = launch_text::SkipBlanks(arguments);
  // With .TXT set to "edit", the file "a.txt" and argument "/r" become the line "edit a.txt /r".
  std::string line = *command + " " + std::string(found);
  if (!args.empty()) line += " " + std::string(args);
  // A line over the limit is reported and not run, rather than cut short.
  if (line.size() > kExtensionLineMax) return ReportError(kCommandLineTooLong);
  return ProcessLine(line, false);
}

}  // namespace kesh
