// Start-up of a shell process and its main loop.
#pragma once

namespace kesh {

// Runs the whole life of the shell; returns the exit code.
int ShellMain(int argc, char** argv);

}  // namespace kesh
