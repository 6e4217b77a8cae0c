// PATH in the shell's form ("C:\usr\bin;C:\bin") and in the host's form
// ("/usr/bin:/bin").
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kesh::os {

// Counts the loads of the drive table (LoadDriveTable): a conversion worked
// out from an earlier table is stale once this changes.
unsigned DriveTableGeneration();

// True for a value in the host's form (it has "/" but no ";" and no "\").
bool IsHostPathList(std::string_view value);
// The directories a PATH value names, in order, in the shell's form ("." for
// the current directory), whatever form it was written in: ";", "," or "="
// lists of drive paths, ":" lists of host paths, or a mix ("C:\bin:/opt/bin").
// The program search and the PATH a child receives both come from this.
std::vector<std::string> PathDirectories(std::string_view value);
// Host form to shell form: each directory becomes the shell name of its drive;
// an empty element (the current directory) becomes ".".
std::string PathListToShell(std::string_view hostValue);
// Shell form (elements separated by ";") to host form; "." stays ".".
std::string PathListToHost(std::string_view shellValue);
// Before a fork: works out the forms a copy of the shell asks for when it
// starts with this PATH and starts a program (host form, the shell form its
// start-up rebuilds from that, and that one's host form), so the copy finds
// them known and neither converts nor asks the system again.
void PrepareForkedPath(std::string_view shellValue);

}  // namespace kesh::os
