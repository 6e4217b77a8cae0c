// What COPY and MOVE share (and DEL, ATTRIB and REN reuse): the target-name
// mapping, the one-file transfer with its mode bits, the questions and counts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "filecmds/files.h"
#include "os/file_transfer.h"
#include "os/replace_file.h"

namespace kesh {

enum CopyModeFlags : std::uint16_t {
  kModeAppend = 0x0001,
  kModeSourceDevice = 0x0002,
  kModeSourcePipe = 0x0004,
  kModeTargetDevice = 0x0008,
  kModeTargetPipe = 0x0010,
  kModeSourceAscii = 0x0020,
  kModeSourceBinary = 0x0040,
  kModeTargetAscii = 0x0080,
  kModeTargetBinary = 0x0100,
  kModeFirstWrite = 0x0200,
  kModeKeepReadOnly = 0x0400,
  kModeAttributeErrors = 0x4000,
};
inline constexpr std::uint16_t kModeSpecial =
    kModeAppend | kModeSourceDevice | kModeSourcePipe | kModeTargetDevice | kModeTargetPipe;

// The state of one COPY or MOVE between files.
struct Transfer {
  std::uint16_t mode = 0;
  std::int64_t appendPosition = -1;  // -1: not known yet
  bool diskFull = false;
  int sourceAttributes = -1;                 // the found entry's attributes, -1 when not known
  bool sourceWithoutUserAttributes = false;  // its listing saw no user.* extended attribute
  // A concatenation into a new target is written to a temporary file that
  // replaces the target when the command has written all its sources.
  std::unique_ptr<os::ReplacementFile> pending;
  std::string pendingTarget;
  std::int64_t pendingLength = 0;
  // An existing file appended to in place: its length and what lay after the
  // Ctrl+Z that the first append wrote over, before this command touched it.
  struct AppendUndo {
    std::string target;
    std::int64_t length = -1;
    std::int64_t tailAt = -1;
    std::string tail;
  } undo;
};

// The target name for a found source: the target's path part and the source's
// name part edited under the target's name part ("*.bak" maps x.txt to x.bak).
std::string TargetName(std::string_view targetSpec, std::string_view sourceName);
// The wildcard name editing alone.
std::string EditName(std::string_view source, std::string_view pattern);

// Transfers one file. 0, 2 after a report, 3 when cancelled or the disk is full
// (diskFull set).
int CopyOneFile(std::string_view target, std::string_view source, Transfer& transfer);
// What CopyOneFile decides before it moves a byte: a refusal to report, the
// kernel's whole-file copy with its host names, or the block copy.
struct CopyPlan {
  int refusal = 0;  // an error to report in place of the copy
  std::string refusalName;
  bool whole = false;  // the whole-file copy below; else (no refusal) the block copy
  os::WholeFileCopy how;
  os::HostCopyNames names;
};
CopyPlan PlanCopy(std::string_view target, std::string_view source, Transfer& transfer);
// Reports what a planned whole-file copy ended with, as CopyOneFile does:
// 0, 2 after a report, 3 when cancelled (the break acted on) or the disk is full.
int ReportWholeCopy(int error, std::string_view target, std::string_view source, const CopyPlan& plan,
                    Transfer& transfer);

// Puts a pending concatenation in place of its target. 0 or 2 after a report.
int FinishTransfer(Transfer& transfer);

// The range filter of COPY, MOVE, DEL and ATTRIB.
RangeFilter& CopyRanges();

// The counts line: "%6Lu %s <verb>" with "file" or "files"; no line end.
void PrintCount(std::uint64_t count, std::string_view verb);
// Asks the per-file question after a name line: "%s (Y/N/R)? ".
int AskFileQuestion(std::string_view text);
// True when a name is the root or the current directory of its drive.
bool IsRootOrCurrent(std::string_view directory);
// Switches of a file command, "/A:" attribute selections included (the
// selection is cleared first). 0, or 2 after an error.
int ParseFileSwitches(std::string& args, std::string_view letters, std::uint32_t& bits, bool leadingOnly);
// Removes trailing separators (keeping a root's).
std::string WithoutTrailingSeparators(std::string name);

}  // namespace kesh
