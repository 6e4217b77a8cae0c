/*
 * Hands the process's arguments and environment to ShellMain, whose result becomes the exit code.
 */
#include "core/startup.h"

int main(int argc, char** argv, char** envp) { return kesh::ShellMain(argc, argv, envp); }
