// COPY of many plain files on a few helper threads. Each file is planned on
// the shell's thread in order (target name, checks, host names); the helpers
// copy the data side by side. A new file takes its free name as soon as it is
// complete; one that replaces a file is put in place by the shell's thread in
// the order of the files. A failure that ends the command (a full disk,
// Ctrl+C) takes back the new files after it, so it leaves what one copy after
// another would have left. The shell's thread shows the name lines, errors,
// counts and descriptions in the order of the files.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "filecmds/transfer.h"
#include "os/worker_pool.h"

namespace kesh {

struct CopyCommand;

class ParallelCopies {
 public:
  ParallelCopies();
  // Abandons what is still in flight (nothing more takes its name) and waits
  // for the helpers: the way out when the shell unwinds.
  ~ParallelCopies();
  ParallelCopies(const ParallelCopies&) = delete;
  ParallelCopies& operator=(const ParallelCopies&) = delete;

  // Whether the pool is worth starting for a command that has planned
  // `files` files so far.
  static bool WorthStarting(std::uint64_t files);
  // Whether a file still in flight reads or writes one of these names.
  bool Touches(const std::string& source, const std::string& target) const;
  bool Idle() const { return inFlight_.empty(); }
  // Starts one planned copy (a refusal is reported in its place in the order).
  // 0, or 3 when the command stops.
  int Add(CopyCommand& c, const std::string& source, const std::string& target, CopyPlan plan);
  // Reports every file in flight. 0, or 3 when the command stops.
  int Drain(CopyCommand& c);

 private:
  struct File;
  int RetireFirst(CopyCommand& c);
  void CopyOne(File& file);  // on a helper
  void WaitFor(File& file);
  void AbandonAll();

  std::atomic<bool> cancel_ = false;   // Ctrl+C seen by the shell's thread
  std::atomic<bool> stopped_ = false;  // a file ended the command: later ones take no name
  std::deque<std::shared_ptr<File>> inFlight_;
  std::uint64_t posted_ = 0;  // files given to helpers so far
  // The shell's thread waits until this many files are done; woken by the
  // helper that ends the last of them.
  std::atomic<std::uint64_t> doneCount_ = 0;
  std::atomic<std::uint64_t> awaited_ = UINT64_MAX;
  std::mutex waitLock_;
  std::condition_variable ended_;
  std::unordered_multiset<std::string> names_;  // sources and targets in flight, folded to lower case
  os::WorkerPool pool_;                         // last: ends first, before what its work uses
};

}  // namespace kesh
