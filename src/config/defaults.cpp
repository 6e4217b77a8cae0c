// Built-in defaults of the options record, taken from the directive table.
#include "config/directives.h"
#include "config/ini.h"
#include "core/shell.h"
#include "os/line_ends.h"

namespace kesh {

// Resets the record in three steps: a fresh SessionOptions, then the directive table's defaults
// written through each entry's member pointer, then values the table does not hold or that are
// worked out at run time. Strings the record held are dropped.
void SetDefaults(SessionOptions& options) {
  // Sizes and this shell's number are facts of the shell, not settings.
  const SessionOptions keep = options;
  options = SessionOptions{};
  options.AliasSize = keep.AliasSize;
  options.EnvironmentSize = keep.EnvironmentSize;
  options.ShellNumber = keep.ShellNumber;

  for (const Directive& d : DirectiveTable()) {
    switch (d.kind) {
      case DirectiveKind::Character: options.*d.ch = static_cast<char>(d.value); break;
      case DirectiveKind::Signed: options.*d.i16 = static_cast<std::int16_t>(d.value); break;
      case DirectiveKind::Unsigned:
      case DirectiveKind::Colour: options.*d.u16 = static_cast<std::uint16_t>(d.value); break;
      case DirectiveKind::Choice: options.*d.u8 = static_cast<std::uint8_t>(d.value); break;
      case DirectiveKind::Text:
      // The string area is emptied below, so an old offset would point at wiped text.
      case DirectiveKind::Path: options.*d.i16 = kNotSet; break;
      case DirectiveKind::Key:
      case DirectiveKind::Clear: break;
    }
  }
  options.stringAreaUsed = 0;
  options.stringArea.fill('\0');
  options.keyMap = SessionOptions{}.keyMap;
  options.keyMapCount = kBuiltInKeys;
  // Has to follow the loop, which has just stored the table's kLineEndsLf.
  if (os::StartWithCrLf()) options.LineEnds = kLineEndsCrLf;
  options.BootDrive = TheShell().process.bootDrive;
  options.Signature = kOptionsSignature;
}

}  // namespace kesh
