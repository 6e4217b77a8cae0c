// Spreads independent per-item system calls (the status and extended
// attributes of many directory entries) over a few threads: the kernel does
// the lookups side by side, so a large directory is read in a fraction of the
// time one thread needs.
#pragma once
#include <cstddef>
#include <functional>

namespace kesh::os {

// Calls work(from, to) over consecutive slices of [0, count), each slice on its
// own thread when count is large enough to pay for them, else once on the
// calling thread. Returns when every slice is done. The threads run with every
// signal blocked, so breaks still reach the shell's own thread; work must not
// touch the shell's state, only its slice.
void ForEachSlice(std::size_t count, const std::function<void(std::size_t from, std::size_t to)>& work);

// The processors this process may run on (at least 1).
std::size_t UsableProcessors();
// Runs start with every signal blocked on the calling thread, so the threads
// it starts inherit a fully blocked mask; the caller's mask comes back.
void WithSignalsBlocked(const std::function<void()>& start);

}  // namespace kesh::os
