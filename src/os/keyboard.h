// Decoding of terminal key sequences into the shell's key codes.
#pragma once
#include <functional>
#include <string_view>

namespace kesh::os {

// Reads one key through next (a byte, or -1 when none arrives within the
// timeout; -1 for the wait means no limit) and returns its key code, or -1.
int DecodeKey(const std::function<int(int timeoutMs)>& next);

// Bytes read from the keyboard that belong to later reads (keys typed while
// the shell waited for an answer of the terminal).
void PushBackKeyBytes(std::string_view bytes);

}  // namespace kesh::os
