// A segment whose file its owner (or anyone who can write it) truncates
// would kill every holder with SIGBUS at its next touch of a page past the
// new end. The guard catches that fault for the mapped segments alone: the
// whole mapping is replaced by private zero pages, the access goes on, and the
// segment counts as lost until its holder lets it go. Any other SIGBUS goes
// on to the handler that was there before (the crash handler, a sanitizer's).
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/mman.h>

#include "os/console.h"
#include "os/shared_memory.h"
#include "os/shared_objects.h"

namespace kesh::os {
namespace {

struct Guarded {
  std::atomic<std::byte*> base{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> lost{false};
};

std::array<Guarded, 32> gGuarded;
std::atomic<unsigned> gLosses{0};
struct sigaction gPrevious;
std::atomic<bool> gInstalled{false};

void PassOn(int sig, siginfo_t* info, void* context) {
  if (gPrevious.sa_flags & SA_SIGINFO) {
    gPrevious.sa_sigaction(sig, info, context);
    return;
  }
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(sig);
    return;
  }
  // The default action: returning re-runs the access, which now faults with
  // the default disposition.
  RestoreTerminalFromSignal();
  std::signal(sig, SIG_DFL);
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  const auto* address = static_cast<const std::byte*>(info->si_addr);
  for (Guarded& g : gGuarded) {
    std::byte* base = g.base.load();
    if (!base || address < base || address >= base + g.size.load()) continue;
    void* zero = ::mmap(base, g.size.load(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zero == MAP_FAILED) break;
    if (!g.lost.exchange(true)) gLosses.fetch_add(1);
    return;
  }
  PassOn(sig, info, context);
}

void Install() {
  if (gInstalled.exchange(true)) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGBUS, &sa, &gPrevious);
}

}  // namespace

namespace detail {

void InstallBusErrorGuard() { Install(); }

void GuardMapping(std::byte* base, std::size_t size) {
  Install();
  for (Guarded& g : gGuarded) {
    if (g.base.load() != nullptr) continue;
    g.size.store(size);
    g.lost.store(false);
    g.base.store(base);  // last: the handler looks at a slot by its base
    return;
  }
}

void UnguardMapping(const std::byte* base) {
  for (Guarded& g : gGuarded) {
    if (g.base.load() != base) continue;
    g.base.store(nullptr);
    g.lost.store(false);
    return;
  }
}

}  // namespace detail

bool SharedMemoryLost(const SharedMemory& segment) {
  if (!segment.IsOpen()) return false;
  for (const Guarded& g : gGuarded)
    if (g.base.load() == segment.base) return g.lost.load();
  return false;
}

unsigned SharedMemoryLosses() { return gLosses.load(); }

}  // namespace kesh::os
