// WorkerPool: helper threads over one queue.
#include "os/worker_pool.h"

#include <algorithm>
#include <system_error>

#include "os/parallel.h"

namespace kesh::os {

// With a single processor the answer is 0, and a pool of that size runs work inside Post.
std::size_t WorkerPool::UsefulThreads(std::size_t limit) {
  const std::size_t processors = WorkerThreads();
  return processors < 2 ? 0 : std::min(limit, processors);
}

WorkerPool::WorkerPool(std::size_t threads) {
  if (MadeByFork()) return;  // no thread may be started there: Post runs the work itself
  WithEverySignalBlocked([&] {
    for (std::size_t i = 0; i < threads; ++i) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;  // fewer helpers, or none: Post runs the work itself
      }
    }
  });
}

WorkerPool::~WorkerPool() {
  {
    // Set under the lock, so a helper cannot miss it between its test and its wait.
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Serve() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    while (!ending_ && queue_.empty()) {
      ++sleeping_;
      queued_.wait(hold);
      --sleeping_;
    }
    // An empty queue here means the pool is ending; until then queued work is still taken, even
    // after ending_ is set.
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    hold.unlock();
    work();
    hold.lock();
  }
}

void WorkerPool::Post(std::function<void()> work) {
  std::unique_lock<std::mutex> hold(lock_);
  if (threads_.empty()) {
    hold.unlock();
    work();
    return;
  }
  queue_.push_back(std::move(work));
  // Read under the lock: when nobody sleeps, a busy helper looks at the queue again before it
  // waits, so no work is stranded.
  const bool wake = sleeping_ > 0;
  hold.unlock();
  if (wake) queued_.notify_one();
}

}  // namespace kesh::os
