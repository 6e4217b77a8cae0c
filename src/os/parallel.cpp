// ForEachSlice: a few short-lived helper threads over one array, taking
// slices from a shared counter.
#include "os/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kesh::os {
namespace {

// Below this many items per thread, starting one costs more than it saves.
constexpr std::size_t kItemsPerThread = 64;
constexpr std::size_t kMaxThreads = 4;
constexpr std::size_t kSlice = 32;  // items taken at a time

// What the calling thread and its helpers share. A helper that starts only
// after every slice was taken finds nothing to do and touches nothing but
// this (kept alive by its own reference), so the caller never waits for a
// helper the scheduler has not run yet: on a busy machine the caller simply
// does more of the slices itself.
struct Shared {
  std::function<void(std::size_t, std::size_t)> work;
  std::size_t count = 0;
  std::atomic<std::size_t> next = 0;
  std::mutex lock;
  std::condition_variable finishedOne;
  std::size_t finished = 0;  // items done
};

void TakeSlices(Shared& s) {
  for (;;) {
    const std::size_t from = s.next.fetch_add(kSlice);
    if (from >= s.count) return;
    const std::size_t to = std::min(s.count, from + kSlice);
    s.work(from, to);
    {
      const std::lock_guard<std::mutex> hold(s.lock);
      s.finished += to - from;
    }
    s.finishedOne.notify_all();
  }
}

}  // namespace

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

void WithSignalsBlocked(const std::function<void()>& start) {
  sigset_t all, saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  start();
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void ForEachSlice(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
  static const std::size_t processors = UsableProcessors();
  const std::size_t helpers = std::min({kMaxThreads, processors, count / kItemsPerThread});
  if (helpers < 2) {
    if (count > 0) work(0, count);
    return;
  }
  auto shared = std::make_shared<Shared>();
  shared->work = work;
  shared->count = count;
  // The helpers inherit a fully blocked mask; this thread's own comes back
  // before it takes its slices.
  WithSignalsBlocked([&] {
    for (std::size_t i = 1; i < helpers; ++i) {
      try {
        std::thread([shared] { TakeSlices(*shared); }).detach();
      } catch (const std::system_error&) {
        break;  // no thread to be had: this one does the rest
      }
    }
  });
  TakeSlices(*shared);
  std::unique_lock<std::mutex> hold(shared->lock);
  shared->finishedOne.wait(hold, [&] { return shared->finished == shared->count; });
}

}  // namespace kesh::os
