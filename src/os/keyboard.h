// Decoding of terminal key sequences into the shell's key codes.
#pragma once
#include <functional>

namespace kesh::os {

// Reads one key through next (a byte, or -1 when none arrives within the
// timeout; -1 for the wait means no limit) and returns its key code, or -1.
int DecodeKey(const std::function<int(int timeoutMs)>& next);

}  // namespace kesh::os
