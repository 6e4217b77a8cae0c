// The REXX interpreter (Regina), loaded at run time.
#pragma once
#include <string>

namespace kesh::os {

// A REXX string as the interpreter passes it.
struct RexxString {
  unsigned long length;
  char* pointer;
};
// A host environment's command handler: command, flags (1 = error), result.
using RexxHostHandler = unsigned long (*)(RexxString* command, unsigned short* flags, RexxString* result);

// Loads the library and its entry points once. 0, or the system error with
// the module that failed ("REXX" for the interpreter, "REXXAPI" for the
// registration entry).
int LoadRexxLibrary(std::string& failedModule);
// Runs a script file as a command; returnCode receives its return code.
// Returns the interpreter's own error code (0 when the script ran).
long RunRexxFile(const std::string& hostPath, const std::string* argument, const char* environment, short& returnCode);
// Runs program text held in memory as a subroutine named name; result
// receives the string it returned (hasResult false when it returned none).
long RunRexxText(const std::string& source, const std::string& name, const std::string& argument,
                 const char* environment, short& returnCode, std::string& result, bool& hasResult);
int RegisterRexxHost(const char* environment, RexxHostHandler handler);
// Asks the running script to halt (as after Ctrl+C).
void HaltRexx();

// The break signal handlers of the interpreter, kept while the shell's own
// handle a host command.
void SaveRexxSignalHandlers();
void RestoreRexxSignalHandlers();

}  // namespace kesh::os
