// Running batch files: the frames, the shell's batch-control record and the
// flow-control hooks the command-line processor calls.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesh {

inline constexpr int kMaxBatchLevels = 10;
inline constexpr int kMemoryImageHandle = 32767;

struct BatchFrame {
  std::string name;                     // full path name in display case
  std::vector<std::string> args;        // args[0] the name as written, upper-cased
  int handle = -1;                      // -1 closed, kMemoryImageHandle for an image
  int shift = 0;
  std::int32_t position = 0;            // next line; -1 finished
  std::uint16_t line = 0;
  int gosubDepth = 0;
  std::uint16_t echo = 1;               // bit 0 on, bit 1 forced
  std::optional<std::string> onBreak, onError, onErrorMsg;
  std::optional<std::string> title;
  std::optional<std::string> savedDirectory;
  std::optional<std::string> savedEnvironment, savedAliases;
  std::optional<std::string> image;
  std::uint8_t flags = 0;               // bit 0 REXX running, bit 1 compressed image
  int exitCode = 0;
};

enum BatchStartMode : std::uint16_t { kStartNested = 0x0001, kStartQuiet = 0x0100, kStartRexx = 0x0200 };
enum BatchInterrupt : std::uint16_t {
  kBreakPending = 0x0003, kCancelAllPending = 0x0100, kErrorHandlerPending = 0x0800,
};

struct BatchState {
  int level = -1;
  std::uint16_t startMode = 0;
  std::uint16_t interrupts = 0;
  std::uint8_t interactiveEcho = 1;
  std::uint32_t flowState = 0;          // IFF and DO tracking
};

BatchState& Batch();
std::array<BatchFrame, kMaxBatchLevels>& BatchFrames();
inline bool BatchRunning() { return Batch().level >= 0; }
// The current frame; only valid while BatchRunning().
BatchFrame& CurrentFrame();

// Starts a batch file: argv[0] is its name. Returns its result.
int StartBatch(int argc, char** argv);
int RunBatchLines();
void EndBatch();
// Closes the running batch file (commands with the C flag) and reopens it.
void CloseBatchFile();
bool ReopenBatchFile();
// The line the error prefix names: "name [line]  ".
bool BatchErrorPrefix(std::string& name, int& line);

// Flow tracking for ProcessLine: non-zero when the command is skipped.
int TrackIff(std::string_view firstWord, std::string& command);
int TrackDo(std::string_view firstWord);
// IF conditions; sets *rest to the start of the command after the condition.
int EvaluateCondition(std::string& text, std::size_t& rest, bool& value);

// Runs an ON ERROR / ON ERRORMSG handler if one is pending (after a report).
void RunPendingErrorHandler();

}  // namespace kesh
