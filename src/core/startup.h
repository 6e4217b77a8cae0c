// Start-up of a shell process, its main loop, the prompt, the window title
// and the end of the process.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// Runs the whole life of the shell; returns the exit code.
int ShellMain(int argc, char** argv, char** environment);
int ShellMain(int argc, char** argv);

// The interactive loop: prompt, read a line, run it; until end of input.
void MainLoop();
// Writes the prompt (PROMPT or the default) to standard output.
void ShowPrompt();
// Expands the prompt template's "$" codes (the status line "$I" is drawn
// directly and leaves nothing in the text).
std::string PromptText(std::string_view promptTemplate);
// Sets the window title: a program's name while it runs, else the default
// or the title set by WINDOW / the batch file.
void SetWindowTitle(std::string_view title = {}, std::string_view program = {});
// Runs the KSTART or KEXIT batch file ("C:\KSTART" with the boot drive);
// returns its result, or 0 when none was found.
int RunStartupFile(std::string_view name);
// Its two steps: the file found ("" for none), and running what was found.
std::string FindStartupFile(std::string_view name);
int RunFoundStartupFile(const std::string& found);
// The KEXIT file the end of this shell would run ("" for none, or when it ran).
std::string ExitFileToRun();
// EXIT: ends every batch file, runs KEXIT once, releases the lists and ends
// the process with code.
[[noreturn]] void ExitShell(int code);

}  // namespace kesh
