// TaskGroup and ForEachPart: one queue of tasks per process, served by
// helper threads that stay for the next work.
#include "os/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kesh::os {
namespace {

// More threads than this gain little: the lookups start to wait for each
// other in the kernel.
constexpr std::size_t kMaxWorkers = 8;

struct Task {
  std::size_t* outstanding;  // the group's count, guarded by the pool's lock
  std::exception_ptr* error;
  std::function<void()> run;
};

struct Pool {
  std::mutex lock;
  std::condition_variable queued;    // helpers wait here for a task
  std::condition_variable finished;  // groups wait here for their running tasks
  std::deque<Task> queue;
  std::size_t helpers = 0;  // started
  std::size_t idle = 0;     // waiting for a task
};

// Set in the child of every fork. Threads of the parent that were in the
// middle of something at the fork (a helper still starting, the sanitizer
// runtime's own bookkeeping for it) left their locks held in the child, where
// no thread will ever release them: starting a thread or taking the pool's
// lock there can hang for good. A process made by fork therefore starts no
// helpers and touches no pool; it runs every task on its own thread.
std::atomic<bool> madeByFork = false;

void MarkMadeByFork() { madeByFork.store(true, std::memory_order_relaxed); }

// Registered before main, so before any fork this process makes.
[[maybe_unused]] const bool forkMarkRegistered = ::pthread_atfork(nullptr, nullptr, MarkMadeByFork) == 0;

// The pool of this process. Pools live until the process ends: helpers wait
// on them to the last.
Pool* ThePool() {
  static Pool* const pool = new Pool;
  return pool;
}

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// Runs a task taken off the queue (the lock not held) and counts it done.
void RunTask(Pool& pool, Task& task, std::unique_lock<std::mutex>& hold) {
  hold.unlock();
  try {
    task.run();
  } catch (...) {
    const std::lock_guard<std::mutex> guard(pool.lock);
    if (!*task.error) *task.error = std::current_exception();
  }
  task.run = nullptr;  // what it holds goes before the group may end
  hold.lock();
  if (--*task.outstanding == 0) pool.finished.notify_all();
}

void Serve(Pool* pool) {
  std::unique_lock<std::mutex> hold(pool->lock);
  for (;;) {
    ++pool->idle;
    pool->queued.wait(hold, [pool] { return !pool->queue.empty(); });
    --pool->idle;
    Task task = std::move(pool->queue.front());
    pool->queue.pop_front();
    RunTask(*pool, task, hold);
  }
}

// Starts one helper with every signal blocked (it inherits the mask); false
// when the system gives no thread.
bool StartHelper(Pool* pool) {
  bool started = true;
  WithEverySignalBlocked([&] {
    try {
      std::thread([pool] { Serve(pool); }).detach();
    } catch (const std::system_error&) {
      started = false;
    }
  });
  return started;
}

}  // namespace

bool MadeByFork() { return madeByFork.load(std::memory_order_relaxed); }

void WithEverySignalBlocked(const std::function<void()>& start) {
  sigset_t all, saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  start();
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

std::size_t WorkerThreads() {
  static const std::size_t workers = std::min(kMaxWorkers, UsableProcessors());
  return MadeByFork() ? 1 : workers;
}

void TaskGroup::Add(std::function<void()> task) {
  if (MadeByFork()) {
    try {
      task();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
    }
    return;
  }
  if (!pool_) pool_ = ThePool();
  Pool* pool = static_cast<Pool*>(pool_);
  bool start = false;
  {
    const std::lock_guard<std::mutex> hold(pool->lock);
    pool->queue.push_back(Task{&outstanding_, &error_, std::move(task)});
    ++outstanding_;
    // Helpers already awake take the next tasks as they finish theirs; only
    // more tasks waiting than they are wakes one more (a wake is a system
    // call on each side) or, while the bound allows, starts one (the caller
    // itself is one of the workers).
    const std::size_t awake = pool->helpers - pool->idle;
    if (pool->queue.size() > awake) {
      if (pool->idle > 0) {
        pool->queued.notify_one();
      } else if (pool->helpers + 1 < WorkerThreads()) {
        ++pool->helpers;
        start = true;
      }
    }
  }
  if (start && !StartHelper(pool)) {
    const std::lock_guard<std::mutex> hold(pool->lock);
    --pool->helpers;
  }
}

void TaskGroup::Finish() {
  if (!pool_) {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return;
  }
  Pool* pool = static_cast<Pool*>(pool_);
  std::unique_lock<std::mutex> hold(pool->lock);
  while (outstanding_ > 0) {
    const auto mine = std::find_if(pool->queue.begin(), pool->queue.end(),
                                   [this](const Task& t) { return t.outstanding == &outstanding_; });
    if (mine == pool->queue.end()) {
      pool->finished.wait(hold);  // only for tasks a helper is running
      continue;
    }
    Task task = std::move(*mine);
    pool->queue.erase(mine);
    RunTask(*pool, task, hold);
  }
  hold.unlock();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

TaskGroup::~TaskGroup() {
  try {
    Finish();
  } catch (...) {
    // Already on the way out; the caller learns of its own failure.
  }
}

void ForEachPart(std::size_t parts, const std::function<void(std::size_t)>& work) {
  TaskGroup group;
  for (std::size_t p = 1; p < parts; ++p) group.Add([&work, p] { work(p); });
  if (parts > 0) work(0);
  group.Finish();
}

}  // namespace kesh::os
