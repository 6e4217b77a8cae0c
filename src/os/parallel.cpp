// TaskGroup and ForEachSlice: one queue of tasks per process, served by
// helper threads that stay for the next work.
#include "os/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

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
// Below this many items per thread, sharing them out costs more than it saves.
constexpr std::size_t kItemsPerWorker = 64;
constexpr std::size_t kSlice = 32;  // items taken at a time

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

// The pool of this process. One made by fork has none of its parent's
// helpers, and the lock may have been held by one of them at the fork, so a
// new pool is made there (the old one is left as it is). Pools live until
// the process ends: helpers wait on them to the last.
Pool* ThePool() {
  static std::atomic<Pool*> pool = nullptr;
  static std::atomic<pid_t> owner = 0;
  const pid_t self = ::getpid();
  Pool* p = pool.load(std::memory_order_acquire);
  if (p && owner.load(std::memory_order_relaxed) == self) return p;
  p = new Pool;
  owner.store(self, std::memory_order_relaxed);
  pool.store(p, std::memory_order_release);
  return p;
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
  sigset_t all, saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  bool started = true;
  try {
    std::thread([pool] { Serve(pool); }).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return started;
}

}  // namespace

std::size_t WorkerThreads() {
  static const std::size_t workers = std::min(kMaxWorkers, UsableProcessors());
  return workers;
}

void TaskGroup::Add(std::function<void()> task) {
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
  if (!pool_) return;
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

void ForEachSlice(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
  const std::size_t workers = std::min(WorkerThreads(), count / kItemsPerWorker);
  if (workers < 2) {
    if (count > 0) work(0, count);
    return;
  }
  std::atomic<std::size_t> next = 0;
  const auto take = [&] {
    for (;;) {
      const std::size_t from = next.fetch_add(kSlice);
      if (from >= count) return;
      work(from, std::min(count, from + kSlice));
    }
  };
  // A helper that starts after every slice was taken finds nothing to do.
  TaskGroup group;
  for (std::size_t i = 1; i < workers; ++i) group.Add(take);
  take();
  group.Finish();
}

}  // namespace kesh::os
