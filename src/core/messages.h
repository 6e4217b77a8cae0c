// Error reports, usage lines, yes/no questions and output paging.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace kesh {

// 0x2000 + n is entry n of the shell's error table; lower numbers are system errors.
enum ShellError : int {
  kSyntaxError = 0x2000,
  kUnknownCommand,
  kCommandLineTooLong,
  kNoClosingQuote,
  kCantOpen,
  kCantCreate,
  kCantDelete,
  kErrorReading,
  kErrorWriting,
  kCopyToItself,
  kInsufficientDiskSpace,
  kContentsLost,
  kInfiniteCopyLoop,
  kNotAnAlias,
  kNoAliasesDefined,
  kAliasLoop,
  kVariableLoop,
  kUnknownCmdLoop,
  kInvalidDate,
  kInvalidTime,
  kDirectoryStackEmpty,
  kCantGetDirectory,
  kLabelNotFound,
  kOutOfEnvironmentSpace,
  kOutOfAliasSpace,
  kNotInEnvironment,
  kStackOverflow,
  kOnlyInBatch,
  kBatchFileMissing,
  kBatchNestingLimit,
  kMissingEndtext,
  kMissingGosub,
  kEnvironmentAlreadySaved,
  kMissingSetlocal,
  kUnbalancedParentheses,
  kNoExpression,
  kOverflow,
  kFileIsEmpty,
  kNotADirectory,
  kCommandLineDirective,
  kWindowTitleNotFound,
  kClipboardInUse,
  kNotWindowedSession,
  kShellErrorEnd,  // one past the last
};

inline constexpr int kShellErrorBase = 0x2000;
inline constexpr int kShellErrorCount = kShellErrorEnd - kShellErrorBase;
// The texts of the shell's own errors, entry n for number 0x2000 + n.
extern const std::array<std::string_view, kShellErrorCount> ErrorTable;
// Text quoted from outside for standard error: its control characters in a
// visible form when standard error is a terminal (they must not steer it).
std::string ShownOnStandardError(std::string_view text);
// The message text of an error number: the table entry, or the system
// message with insertion as its "%1".
std::string ErrorText(int number, std::string_view insertion);

// Reports an error on handle 2 (text, when given, follows in double quotes) and returns 2.
int ReportError(int number, const char* text = nullptr);
int ReportError(int number, std::string_view text);
// Writes "Usage : NAME " and the usage text of the current command; returns 1.
int ShowUsage(std::string_view usage);
// Help asked for with "/?": the usage line and the command's help text. Help
// is not an error, so it goes to standard output and the result is 0.
int ShowHelp(std::string_view name, std::string_view usage);
// What ShowHelp writes: "Usage : NAME ", the usage text and the help text.
std::string HelpPage(std::string_view name, std::string_view usage);
// Usage text of a command name, "" when it has none.
std::string_view UsageText(std::string_view commandName);
// The ON ERROR (afterMessage false) or ON ERRORMSG step of an error report:
// when a batch file runs and its frame has that handler, marks the handler
// pending and cancels the command (never returns then).
void CancelForErrorHandler(bool afterMessage);
// An ON ERROR handler is to run once the current command is cancelled.
bool ErrorHandlerPending();

// Asks "text (Y/N)? " or "text (Y/N/R)? "; returns 'Y', 'N', 'R', 27 or -1.
int AskYesNo(std::string_view text, bool withR);

// Output paging: commands reset it at their start and set the page length
// when their paging switch is given.
void ResetPaging();
void SetPageLength(int lines);
// Counts a line; pauses when the page is full (Esc cancels the command).
void PageLine();
// Lines that still fit on the current page before the pause; 0 when not paging.
int PageLinesLeft();
// A line end on handle 1, counted by PageLine.
void NewLinePaged();

}  // namespace kesh
