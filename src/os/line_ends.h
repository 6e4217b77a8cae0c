// The line ends a new shell (or the keeper) starts with, before any INI file:
// LF, or CR LF when the environment variable KESH_LINEENDS is "CRLF" (any case).
// Test runners set it to check the shell's CR LF bytes.
#pragma once

namespace kesh::os {

bool StartWithCrLf();

}  // namespace kesh::os
