// ForEachSlice: a few short-lived threads over one array.
#include "os/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kesh::os {
namespace {

// Below this many items per thread, starting one costs more than it saves.
constexpr std::size_t kItemsPerThread = 64;
constexpr std::size_t kMaxThreads = 4;

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

void ForEachSlice(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
  static const std::size_t processors = UsableProcessors();
  const std::size_t threads = std::min({kMaxThreads, processors, count / kItemsPerThread});
  if (threads < 2) {
    if (count > 0) work(0, count);
    return;
  }
  const std::size_t per = (count + threads - 1) / threads;
  // The helpers inherit a fully blocked mask; this thread's own comes back
  // before it works on its slice.
  sigset_t all, saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  std::vector<std::thread> helpers;
  std::size_t from = per;  // the first slice is this thread's
  try {
    for (; from < count; from += per) {
      const std::size_t to = std::min(count, from + per);
      helpers.emplace_back([&work, from, to] { work(from, to); });
    }
  } catch (const std::system_error&) {
    // No thread to be had: the rest is done here.
  }
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  work(0, std::min(count, per));
  if (from < count) work(from, count);
  for (std::thread& t : helpers) t.join();
}

}  // namespace kesh::os
