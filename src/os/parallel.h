// Spreads independent per-item system calls (the status and extended
// attributes of many directory entries) over a few threads: the kernel does
// the lookups side by side, so a large directory is read in a fraction of the
// time one thread needs.
//
// The helper threads are started on first need, up to a bound taken from the
// processors this process may use, and then wait for the next work, so a walk
// over many directories does not start threads for each one. They run with
// every signal blocked, so breaks still reach the shell's own thread. A
// process made by fork (a pipe's receiving side) has none and starts none:
// it runs every task on its own thread.
#pragma once
#include <cstddef>
#include <exception>
#include <functional>

namespace kesh::os {

// Tasks handed in one by one while the caller goes on making more: helpers
// take them as they come. Finish runs on the calling thread whatever no
// helper has taken yet and returns once every task is done, so the caller
// never waits for a helper the scheduler has not run (on a busy machine it
// simply does more of the tasks itself). A task must not touch the shell's
// state, only what it was given.
class TaskGroup {
 public:
  TaskGroup() = default;
  ~TaskGroup();  // waits as Finish does; a task's failure is dropped here
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  void Add(std::function<void()> task);
  // Rethrows the first exception a task ended with.
  void Finish();

 private:
  void* pool_ = nullptr;         // the process's pool, from the first Add
  std::size_t outstanding_ = 0;  // added and not yet done (under the pool's lock)
  std::exception_ptr error_;
};

// Runs work(part) for each part of [0, parts): part 0 on the calling thread,
// the others as tasks of one group. Returns when every part is done.
void ForEachPart(std::size_t parts, const std::function<void(std::size_t part)>& work);

// How many threads (the caller's own included) work on a task group at most:
// 1 in a process made by fork.
std::size_t WorkerThreads();

// True in a process made by fork, where no helper thread may be started
// (what the parent's threads held at the fork stays held there).
bool MadeByFork();

// Runs start with every signal blocked on this thread, so threads it starts
// inherit a fully blocked mask (breaks reach the shell's thread only); this
// thread's own mask comes back afterwards.
void WithEverySignalBlocked(const std::function<void()>& start);

}  // namespace kesh::os
