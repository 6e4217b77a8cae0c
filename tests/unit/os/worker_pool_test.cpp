// The helper threads behind COPY's side-by-side copies: every piece of work
// runs once, queued work is finished before the pool ends, the helpers take
// no signals, and without helpers the work runs on the caller at once.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "os/worker_pool.h"

namespace kesh::os {
namespace {

TEST(WorkerPoolTest, RunsEachPieceOnceOnHelpersThatTakeNoSignals) {
  std::atomic<int> runs = 0, signalsOpen = 0;
  std::mutex lock;
  std::set<std::thread::id> threads;
  {
    WorkerPool pool(3);
    for (int i = 0; i < 2000; ++i) {
      pool.Post([&] {
        sigset_t mask;
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (!::sigismember(&mask, SIGINT) || !::sigismember(&mask, SIGTERM)) ++signalsOpen;
        const std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
        ++runs;
      });
    }
  }  // what is still queued runs before the pool is gone
  EXPECT_EQ(runs, 2000);
  EXPECT_EQ(signalsOpen, 0);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  sigset_t mine;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_FALSE(::sigismember(&mine, SIGINT)) << "the caller's mask comes back";
}

TEST(WorkerPoolTest, WithoutHelpersTheCallerRunsTheWorkAtOnce) {
  WorkerPool pool(0);
  std::thread::id ranOn;
  pool.Post([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace kesh::os
