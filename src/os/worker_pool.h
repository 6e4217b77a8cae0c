// A few long-lived helper threads that run posted work in the order it was
// posted. Waking a thread costs more than a small piece of work: a helper is
// woken only when one sleeps.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kesh::os {

class WorkerPool {
 public:
  // threads: how many helpers to start (none when they cannot be had: Post
  // then runs the work on the calling thread). The helpers run with every
  // signal blocked, so breaks still reach the shell's own thread.
  explicit WorkerPool(std::size_t threads);
  // Runs what is still queued, then ends the helpers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // How many helpers are worth starting on this machine (at most limit).
  static std::size_t UsefulThreads(std::size_t limit);

  // Queues work; the helpers take it in posting order.
  void Post(std::function<void()> work);

 private:
  void Serve();

  std::mutex lock_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queue_;
  std::size_t sleeping_ = 0;  // helpers waiting for work
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kesh::os
