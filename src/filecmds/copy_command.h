// The state of one COPY command between its argument reader and its engine.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filecmds/copy_parallel.h"
#include "filecmds/descriptions.h"
#include "filecmds/transfer.h"

namespace kesh {

enum CopySwitch : std::uint32_t {
  kCopyAttributes = 0x0001,
  kCopyAscii = 0x0002,
  kCopyBinary = 0x0004,
  kCopyChanged = 0x0008,
  kCopyHidden = 0x0010,
  kCopyArchived = 0x0020,
  kCopyDryRun = 0x0040,
  kCopyPrompt = 0x0080,
  kCopyQuiet = 0x0100,
  kCopyReplaceAsk = 0x0200,
  kCopySubdirs = 0x0400,
  kCopyCountOnly = 0x0800,
  kCopyUpdate = 0x1000,
  kCopyVerify = 0x2000,
  kCopyAttributeErrors = 0x4000,
  kCopyConfirm = 0x8000,
};

// The descriptions of the directory a command read last, so that a file
// without a description costs no look at the description file.
class DescriptionCache {
 public:
  bool Has(std::string_view fullName);

 private:
  std::string directory_;
  std::vector<Description> list_;
  bool loaded_ = false;
};

struct CopyCommand {
  std::uint32_t switches = 0;
  Transfer transfer;
  std::string firstArgument;   // the first source, as a full name
  std::string fixedTarget;     // append mode with a wildcard target: the first target name
  bool targetWritten = false;  // the append target has been written by this command
  bool targetWildcards = false;
  std::uint64_t count = 0;
  int depth = 0;  // /S: how far below the source's own directory
  int lastResult = 0;
  DescriptionCache descriptions;
  std::uint64_t planned = 0;                 // files that could be copied side by side so far
  std::unique_ptr<ParallelCopies> parallel;  // started once enough files come
};

// The name line of a file about to be copied (when no question is asked).
void ShowCopyLine(CopyCommand& command, const std::string& source, const std::string& target);
// A file copied: counted, its description carried.
void CountCopied(CopyCommand& command, const std::string& source, const std::string& target);
// Reports the files still in flight. 0, or 3 when the command stops.
int DrainCopies(CopyCommand& command);

// Copies what one source specification names (with /S its subdirectories
// too) to the target specification. 0, an error result, or 3 to stop.
int CopyEngine(CopyCommand& command, const std::string& source, std::string target);
// Whether the target lies inside the source's directory (ignoring case).
bool TargetInsideSource(std::string_view source, std::string_view target);

}  // namespace kesh
