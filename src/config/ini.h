// The INI file and directives.
#pragma once
#include <string>
#include <string_view>

#include "config/options.h"

namespace kesh {

// Every directive field its default, an empty string area, the built-in key
// substitutions, BootDrive from the process facts and the signature.
void SetDefaults(SessionOptions& options);
// Reads an INI file ("@" dropped, made a full name) into Options() with this
// shell's section selection. 0, or -1 when the file cannot be opened.
int LoadIniFile(std::string_view name);
// Around the start-up switches: a pause after an INI error waits until they
// tell whether the shell is interactive, then happens once.
void HoldIniErrorPauses();
void ReleaseIniErrorPauses();
// One directive line: 0 applied or ignored; 1 with message set; for a section
// header the negated section bit (-kOtherSection for a name not known).
int ApplyDirective(std::string_view line, SessionOptions& options, unsigned skipSections, std::string& message);
// The directive name as cut from a line (for error reports).
std::string_view DirectiveName(std::string_view line);
// Default INI search at start-up: KESH.INI beside the program, in the boot
// drive's root, then $XDG_CONFIG_HOME/kesh (~/.config/kesh). Does nothing when
// an INI file was loaded already; afterwards the INI step counts as done.
void LoadDefaultIniFile();
bool IniFileLoaded();
// Forgets that the INI step was done, so that the default search runs again.
void ForgetIniFileLoaded();
// A "//directive" of the shell's command line (the text after the two switch
// characters): loads the default INI file first if none was loaded, applies the
// directive with no sections skipped and reports "Error in command-line
// directive" with the text when it is rejected. 0, or 2 after the report.
int ApplyCommandLineDirective(std::string_view directive);
// Start-up of a secondary shell (ShellNumber above 0, options inherited):
// reads NextINIFile, or LoadedIniFile again when it had a [Secondary] section.
void LoadSecondaryIniFile();

}  // namespace kesh
