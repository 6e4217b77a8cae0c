// The evaluators behind the internal-variable table, one family per file.
#pragma once
#include <optional>
#include <string>

namespace kesh::internal_vars {

using Value = std::optional<std::string>;

// Shell, batch and option state.
Value Version();
Value LastResult();
Value BatchLevel();
// Gives -1 while no batch file runs; BatchName gives an empty string then.
Value BatchLine();
Value BatchName();
Value BootDrive();
Value CursorInsert();
Value CursorOverstrike();
Value CodePage();
Value CountryCode();
Value DescriptionFile();
Value OsName();
Value OsVersion();
Value HistoryLogFile();
Value CommandLogFile();
Value KeyWaiting();
Value ProcessId();
Value ParentProcessId();
Value SessionId();
Value ProcessType();
Value OutputIsPipe();
Value ShellLevel();
Value SystemError();
Value Transient();
Value WindowTitle();
Value Processor();
Value Coprocessor();

// Screen.
Value Background();
Value Foreground();
Value CursorColumn();
Value CursorRow();
Value ScreenColumnCount();
Value ScreenRowCount();
Value Monitor();
Value Video();

// Drives and directories.
Value WorkingDirectory();
Value WorkingDirectorySlash();
// Drops the drive letter and colon from the full path: C:\work becomes \work.
Value WorkingPath();
Value WorkingPathSlash();
Value CurrentDisk();
// Tries Z down to C and gives B when none of these drives exists.
Value LastDisk();

// Clock.
Value Date();
Value Day();
Value DayOfWeek();
Value DayOfYearValue();
Value Hour();
Value Minute();
Value Month();
Value Second();
Value Time();
Value Year();

}  // namespace kesh::internal_vars
