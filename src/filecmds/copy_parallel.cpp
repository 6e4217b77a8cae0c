// ParallelCopies: the files of one COPY in flight on helper threads, retired
// in order on the shell's thread.
#include "filecmds/copy_parallel.h"

#include <algorithm>
#include <chrono>

#include "core/messages.h"
#include "filecmds/copy_command.h"
#include "os/errors.h"
#include "os/signals.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// More helpers than this only crowd one directory's inode allocation (ext4).
constexpr std::size_t kHelpers = 3;
constexpr std::size_t kMaxInFlight = 64;
// The shell's thread waits for several files at a time: one wake-up for a
// few files, not one each.
constexpr std::size_t kBatch = 8;
// The first file of a command is copied by itself: a single file does not
// pay for the helpers.
constexpr std::uint64_t kSerialFiles = 2;
// How often the shell's thread looks for Ctrl+C while it waits.
constexpr std::chrono::milliseconds kBreakPoll{20};

}  // namespace

struct ParallelCopies::File {
  std::string source, target;
  CopyPlan plan;
  std::uint64_t number = 0;        // its place among the files given to helpers
  bool lineShown = false;          // its name line is out
  std::atomic<bool> done = false;  // the helper is through with it (a refusal never goes to one)
  // Written by the helper before done: what the copy ended with. A new file
  // has its name already; plan.how.uncommitted still holds it (to be taken
  // back) or a replacement waiting for its turn.
  int error = 0;
};

ParallelCopies::ParallelCopies() : pool_(os::WorkerPool::UsefulThreads(kHelpers)) {}

ParallelCopies::~ParallelCopies() { AbandonAll(); }

bool ParallelCopies::WorthStarting(std::uint64_t files) {
  return files >= kSerialFiles && os::WorkerPool::UsefulThreads(kHelpers) >= 2;
}

bool ParallelCopies::Touches(const std::string& source, const std::string& target) const {
  return names_.contains(LowerCopy(source)) || names_.contains(LowerCopy(target));
}

int ParallelCopies::Add(CopyCommand& c, const std::string& source, const std::string& target, CopyPlan plan) {
  if (os::SignalPending()) cancel_ = true;
  if (inFlight_.size() >= kMaxInFlight) {
    // Room for a few batches at once.
    while (inFlight_.size() > kMaxInFlight - 2 * kBatch)
      if (RetireFirst(c) == 3) return 3;
  }
  auto file = std::make_shared<File>();
  file->source = source;
  file->target = target;
  file->plan = std::move(plan);
  names_.insert(LowerCopy(source));
  names_.insert(LowerCopy(target));
  if (inFlight_.empty()) {
    ShowCopyLine(c, source, target);
    file->lineShown = true;
  }
  inFlight_.push_back(file);
  if (file->plan.refusal) {
    file->done = true;
    return 0;
  }
  file->number = posted_++;
  file->plan.how.leaveUncommitted = true;
  // The helper writes only the file's result, read by the shell's thread
  // once it is done.
  pool_.Post([this, file] { CopyOne(*file); });
  return 0;
}

void ParallelCopies::CopyOne(File& file) {
  const auto stop = [this] { return cancel_ || stopped_; };
  file.error = stop() ? os::kErrorInterrupted : os::CopyWholeHostFile(file.plan.names, file.plan.how, stop);
  // A new file takes its free name at once; one that replaces a file waits
  // for its turn on the shell's thread. Once the command stops, none does.
  if (file.error == 0 && stop()) {
    file.plan.how.uncommitted.reset();
    file.error = os::kErrorInterrupted;
  } else if (file.error == 0 && file.plan.how.targetMissing) {
    const int linked = file.plan.how.uncommitted->CommitIfFree();
    if (linked != 0 && linked != os::kErrorFileExists) {
      file.plan.how.uncommitted.reset();
      file.error = linked;
    }
  }
  file.done = true;
  if (++doneCount_ >= awaited_) {
    { const std::lock_guard<std::mutex> hold(waitLock_); }
    ended_.notify_all();
  }
}

void ParallelCopies::WaitFor(File& file) {
  if (file.done) return;
  // Wait for a few at once (the files end nearly in order).
  const std::uint64_t target = std::min(posted_, file.number + kBatch);
  std::unique_lock<std::mutex> hold(waitLock_);
  awaited_ = target;
  while (!file.done || doneCount_ < target) {
    ended_.wait_for(hold, kBreakPoll);
    if (os::SignalPending()) cancel_ = true;
  }
  awaited_ = UINT64_MAX;
}

void ParallelCopies::AbandonAll() {
  stopped_ = true;
  for (const std::shared_ptr<File>& file : inFlight_) {
    WaitFor(*file);
    // Taken back: one copy after another would not have made it yet.
    if (file->plan.how.uncommitted) file->plan.how.uncommitted->TakeBack();
  }
  inFlight_.clear();
  names_.clear();
}

int ParallelCopies::RetireFirst(CopyCommand& c) {
  const std::shared_ptr<File> file = inFlight_.front();
  if (!file->lineShown) ShowCopyLine(c, file->source, file->target);
  WaitFor(*file);
  int result = 0;
  if (file->plan.refusal) {
    result = ReportError(file->plan.refusal, file->plan.refusalName);
  } else {
    int error = file->error;
    if (error == 0 && file->plan.how.uncommitted) error = file->plan.how.uncommitted->Commit(false);
    file->plan.how.uncommitted.reset();
    // A file that ends the command: what came after it is taken back and
    // goes unreported, as one copy after another would never have made it.
    if (error == os::kErrorInterrupted || error == os::kErrorDiskFull) AbandonAll();
    result = ReportWholeCopy(error, file->target, file->source, file->plan, c.transfer);
  }
  if (!inFlight_.empty()) {
    inFlight_.pop_front();
    names_.erase(names_.find(LowerCopy(file->source)));
    names_.erase(names_.find(LowerCopy(file->target)));
  }
  if (result) c.lastResult = result;
  if (result == 3) return 3;
  if (result == 0) CountCopied(c, file->source, file->target);
  if (!inFlight_.empty() && !inFlight_.front()->lineShown) {
    ShowCopyLine(c, inFlight_.front()->source, inFlight_.front()->target);
    inFlight_.front()->lineShown = true;
  }
  return 0;
}

int ParallelCopies::Drain(CopyCommand& c) {
  while (!inFlight_.empty())
    if (RetireFirst(c) == 3) return 3;
  return 0;
}

}  // namespace kesh
