// Running batch files: the frames, the shell's batch-control record and the
// flow-control hooks the command-line processor calls.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "os/file_ops.h"

namespace kesh {

inline constexpr int kMaxBatchLevels = 10;
inline constexpr int kMemoryImageHandle = 32767;
inline constexpr std::size_t kBatchLineMax = 1023;  // a batch line is read with this limit
inline constexpr std::uint16_t kCompressedMagic = 0xBEEB;

struct BatchFrame {
  std::string name;               // full path name in display case
  std::vector<std::string> args;  // args[0] the name as written, upper-cased
  int handle = -1;                // -1 closed, kMemoryImageHandle for an image
  int shift = 0;
  std::int32_t position = 0;  // next line; -1 finished
  std::uint16_t line = 0;
  int gosubDepth = 0;
  bool returnPending = false;  // RETURN met inside DO loops of a subroutine
  bool gotoPending = false;    // GOTO met inside DO loops
  std::uint16_t echo = 1;      // bit 0 on, bit 1 forced
  std::optional<std::string> onBreak, onError, onErrorMsg;
  unsigned handlerChanges = 0;  // counts ON commands (see RunBatchLines)
  std::uint32_t serial = 0;     // tells a frame from the one that replaced it
  std::optional<std::string> title;
  std::optional<std::string> savedDirectory;
  // SETLOCAL: the environment and alias entries, each ended by a NUL.
  std::optional<std::string> savedEnvironment, savedAliases;
  std::optional<std::string> image;  // the text, followed by a Ctrl+Z
  // Where lines of the image read before end, by the position they start at
  // (a loop reads the same lines again and again); emptied with each new image.
  struct ImageLine {
    std::int32_t start = -1;  // none
    std::uint32_t end = 0, textLength = 0, consumed = 0;
  };
  std::array<ImageLine, 32> imageLines{};
  // Where each label searched was found (the position after its line, and its
  // line number). An image does not change while it is held; for a file read
  // from disk the answers hold for the version of the file they were found in.
  std::unordered_map<std::string, std::pair<std::int32_t, std::uint16_t>> labels;
  std::optional<os::FileVersion> labelsVersion;  // disk files: the version labels belong to
  std::uint8_t flags = 0;                        // bit 0 REXX running, bit 1 compressed image
  int exitCode = 0;
};
inline constexpr std::uint8_t kFrameRexx = 0x01;
inline constexpr std::uint8_t kFrameCompressed = 0x02;

enum BatchStartMode : std::uint16_t { kStartNested = 0x0001, kStartQuiet = 0x0100, kStartRexx = 0x0200 };
enum BatchInterrupt : std::uint16_t {
  kBreakPending = 0x0003,
  kCancelAllPending = 0x0100,
  kErrorHandlerPending = 0x0800,
};

struct BatchState {
  int level = -1;
  std::uint16_t startMode = 0;
  std::uint16_t interrupts = 0;
  std::uint8_t interactiveEcho = 1;
  std::uint32_t flowState = 0;  // IFF and DO tracking (see FlowState below)
};

// Inline: asked for on nearly every step of every command.
inline BatchState& Batch() {
  static BatchState state;
  return state;
}
inline std::array<BatchFrame, kMaxBatchLevels>& BatchFrames() {
  static std::array<BatchFrame, kMaxBatchLevels> frames;
  return frames;
}
inline bool BatchRunning() { return Batch().level >= 0; }
// The current frame; only valid while BatchRunning(). Inline: every line
// and most commands ask for it several times.
inline BatchFrame& CurrentFrame() {
  const int level = Batch().level;
  return BatchFrames()[static_cast<std::size_t>(level < 0 ? 0
                                                          : (level >= kMaxBatchLevels ? kMaxBatchLevels - 1 : level))];
}

// Starts a batch file: argv[0] is its name. Returns its result.
int StartBatch(int argc, char** argv);
// The same with the file's full name, the name as the user wrote it (%0)
// and the arguments (%1 and up).
int StartBatch(std::string_view path, std::string_view nameAsWritten, const std::vector<std::string>& arguments);
int RunBatchLines();
void EndBatch();
// Closes the running batch file (commands with the C flag) and reopens it.
void CloseBatchFile();
bool ReopenBatchFile();
// The line the error prefix names: "name [line]  ".
bool BatchErrorPrefix(std::string& name, int& line);

// The batch line buffer: a line read from a batch file
// is run from here, and the command-line processor takes the frame's echo
// state for lines that are.
std::string& BatchLineBuffer();
inline bool IsBatchLine(std::string_view line) { return line.data() == BatchLineBuffer().data(); }
// Reads the next line of the current frame (file or memory image) into line,
// at most limit characters, and advances the frame's position. Returns the
// number of bytes consumed: 0 at the end of the file. A longer line is
// consumed whole, never split; line is then empty and *tooLong set.
std::size_t ReadBatchLine(std::string& line, std::size_t limit = kBatchLineMax, bool* tooLong = nullptr);
// Positions the current frame just after the label's line. 0 when found;
// otherwise "Label not found" (when report) and 2.
int FindLabel(std::string_view label, bool report);
// Reads the current batch file into memory (.BTM files, LOADBTM ON).
int LoadBatchImage();
// The text of a compressed batch file, or nothing when data is not one.
std::optional<std::string> ExpandCompressedBatch(std::string_view data);

// Flow tracking for ProcessLine: non-zero when the command is skipped.
int TrackIff(std::string_view firstWord, std::string& command);
int TrackDo(std::string_view firstWord);
// Conditions of IF, IFF, DO WHILE/UNTIL and @if. mode 1: a command must follow;
// its words are removed from text, leaving the command. Returns 1 (true),
// 0 (false) or -1 (syntax error, nothing reported, text as it was but for a
// "%=" the scan made the escape character in mode 1).
int EvaluateCondition(std::string& text, int mode);
// The same for callers that want the command's position: 0 with value and the
// start of the command in rest, or 2 after a syntax error.
int EvaluateCondition(std::string& text, std::size_t& rest, bool& value);

// Runs an ON ERROR / ON ERRORMSG handler if one is pending (after a report):
// abandons the command, so the batch line loop runs the handler next.
void RunPendingErrorHandler();

// FlowState: bits 0-7 iffSkip, 8-11 iffDepth, 12-15 iffSkippedNesting,
// 16-19 doDepth, 20-23 doSkippedNesting, 24-27 leavePending. A 4-bit counter
// never wraps: one more level than 15 ends the batch job (and the line) with
// "Exceeded batch nesting limit", since a wrapped counter would run commands
// of a skipped branch; none goes below 0.
namespace flow {
inline constexpr int kIffDepth = 8, kIffSkippedNesting = 12, kDoDepth = 16, kDoSkippedNesting = 20, kLeavePending = 24;
inline unsigned IffSkip() { return Batch().flowState & 0xFF; }
inline void SetIffSkip(unsigned v) { Batch().flowState = (Batch().flowState & ~0xFFu) | (v & 0xFF); }
inline unsigned Field(int shift) { return (Batch().flowState >> shift) & 0xF; }
inline void SetField(int shift, unsigned v) {
  Batch().flowState = (Batch().flowState & ~(0xFu << shift)) | ((v & 0xF) << shift);
}
[[noreturn]] void ExceedNestingLimit(int shift);
inline void Increase(int shift) {
  if (Field(shift) == 0xF) ExceedNestingLimit(shift);
  SetField(shift, Field(shift) + 1);
}
inline void Decrease(int shift) {
  if (Field(shift) != 0) SetField(shift, Field(shift) - 1);
}
}  // namespace flow

}  // namespace kesh
