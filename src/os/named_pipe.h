// Named pipes "\PIPE\name": Unix stream sockets among the user's shared
// objects (the namespace goes into their names like every object's), so the
// shells of one user meet at the same name and nobody else can reach them.
// The first shell to open a name makes the pipe and gets its handle at once;
// the next one to open it is connected to that one. Both ends read and write.
#pragma once
#include <string_view>

#include "os/files.h"

namespace kesh::os {

// "\PIPE\name" or "/pipe/name", in any case.
bool IsPipeName(std::string_view name);
// Connects to the pipe of that name, or makes it (0600) when nobody has it
// open. 0 with the handle, or a system error (170 when another shell is
// already waiting to connect to it).
int OpenNamedPipe(std::string_view name, Handle& out);
// Before a handle is read or written: a pipe this shell made that nobody has
// connected to yet waits for its other end (a break ends the wait with
// kErrorInterrupted), which then stands behind the same handle. 0 at once for
// every other handle.
int AwaitPipePeer(Handle h);
// Before a handle is closed: a pipe nobody connected to gives up its name.
void ReleasePipeName(Handle h);
// In a copy made by fork: the pipes waiting for their other end are the parent's.
void ForgetNamedPipesOfParent();
// True while a pipe this process made waits for its other end (its name is
// this process's to remove).
bool NamedPipesWaiting();

}  // namespace kesh::os
