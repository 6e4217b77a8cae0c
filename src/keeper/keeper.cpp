// The shared-list keeper: started once, it leaves a detached copy of itself
// holding the global list segments open, so the lists survive while no shell
// runs. One source, two builds (KEEPER_BITS 16 or 32) that differ in the names
// they use and in the result of a launch that times out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "os/detached.h"
#include "os/line_ends.h"
#include "os/shared_memory.h"

#ifndef KEEPER_BITS
#define KEEPER_BITS 16
#endif

namespace kesh::keeper {
namespace {

struct Build {
  const char* version;
  const char* residentSemaphore;
  const char* launchSemaphore;
  const char* segments[3];  // history, alias, directory history
  bool needsAliasOrHistory;
};

#if KEEPER_BITS == 32
constexpr Build kBuild{"2.51 for KESH/32",
                       "\\SEM32\\KEEPLIST\\SENTINEL",
                       "\\SEM32\\KEEPLIST\\LAUNCH",
                       {"\\SHAREMEM\\HKESH-32", "\\SHAREMEM\\AKESH-32", "\\SHAREMEM\\DKESH-32"},
                       false};
#else
constexpr Build kBuild{"2.51 for KESH/16",
                       "\\SEM\\KESHMEM",
                       "\\SEM\\KESHMEML",
                       {"\\SHAREMEM\\HKESH-16", "\\SHAREMEM\\AKESH-16", "\\SHAREMEM\\DKESH-16"},
                       true};
#endif

constexpr int kLaunchFailed = 16;
constexpr int kAlreadyLoaded = 255;
constexpr int kLaunchWaitMs = 10000;
constexpr std::size_t kProgramPathMax = 127;  // the 16-bit build's buffer
constexpr int kSemaphoreTimeout16 = 121;      // what the 16-bit timed wait reports
// The launcher marks the copy it starts as the resident one: a start by the
// user while a launcher waits is then never taken for that copy.
constexpr const char* kResidentMark = "KESH_KEEPER_RESIDENT";
constexpr int kWaitStepMs = 10;

void Say(std::string_view text) {
  std::string line = "KEEPLIST ";
  line += text;
  line += os::StartWithCrLf() ? "\r\n" : "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

bool IsUnload(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view arg = argv[1];
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'u' || arg[1] == 'U');
}

int Unload() {
  os::NamedEvent resident;
  if (os::OpenEvent(kBuild.residentSemaphore, resident) != 0) {
    Say("not loaded");
    return 0;
  }
  os::PostEvent(resident);
  os::CloseEvent(resident);
  // The resident copy ends at once; waiting for it makes a following start or
  // unload see it gone.
  for (int i = 0; i < 500 && os::EventExists(kBuild.residentSemaphore); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Say("unloaded");
  return 0;
}

bool SomethingToKeep() {
  if (kBuild.needsAliasOrHistory)
    return os::SharedMemoryExists(kBuild.segments[0]) || os::SharedMemoryExists(kBuild.segments[1]);
  for (const char* name : kBuild.segments)
    if (os::SharedMemoryExists(name)) return true;
  return false;
}

// Another launcher is starting its copy: that copy is the one resident.
int AnotherLauncher() {
  for (int waited = 0; waited < kLaunchWaitMs; waited += kWaitStepMs) {
    if (os::EventExists(kBuild.residentSemaphore)) {
      Say("already loaded");
      return kAlreadyLoaded;
    }
    if (!os::EventExists(kBuild.launchSemaphore)) break;  // it gave up
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
  }
  if (os::EventExists(kBuild.residentSemaphore)) {
    Say("already loaded");
    return kAlreadyLoaded;
  }
  Say("load failed");
  return kLaunchFailed;
}

int Launch() {
  int result = kLaunchFailed;
  os::NamedEvent launch;
  if (!SomethingToKeep()) {
    Say("- no shared lists found");
  } else if (const int created = os::CreateEvent(kBuild.launchSemaphore, launch); created == os::kErrorAlreadyExists) {
    return AnotherLauncher();
  } else if (created == 0 && os::EventExists(kBuild.residentSemaphore)) {
    // A launcher that finished meanwhile left its copy resident.
    os::CloseEvent(launch);
    Say("already loaded");
    return kAlreadyLoaded;
  } else if (created == 0) {
    const std::string program = os::ExecutablePath();
    std::int64_t pid = 0;
    const bool fits = KEEPER_BITS == 32 || program.size() <= kProgramPathMax;
    if (fits && !program.empty() &&
        os::StartDetached(program, {program}, pid, {std::string(kResidentMark) + "=1"}) == 0) {
      const int waited = os::WaitEvent(launch, kLaunchWaitMs);
      if (waited == 0)
        result = 0;
      else if (KEEPER_BITS == 16)
        result = waited == os::kErrorTimeout ? kSemaphoreTimeout16 : waited;
    }
    os::CloseEvent(launch);
  }
  Say(result == 0 ? "loaded" : "load failed");
  return result;
}

int Resident() {
  os::SharedMemory held[3];
  int missing = 0;
  for (int i = 0; i < 3; ++i)
    if (os::OpenSharedMemory(kBuild.segments[i], held[i]) != 0) missing |= 1 << i;
  int result = missing;
  if (missing != 7) {
    // The resident semaphore exists before the launcher is told, so a start
    // right after "loaded" already finds it.
    os::NamedEvent resident;
    if (os::CreateEvent(kBuild.residentSemaphore, resident) != 0) {
      result = 8;
    } else {
      os::NamedEvent launch;
      if (os::OpenEvent(kBuild.launchSemaphore, launch) == 0) {
        os::PostEvent(launch);
        os::CloseEvent(launch);
      }
      os::WaitEvent(resident, -1);
      os::CloseEvent(resident);
    }
  }
  for (os::SharedMemory& segment : held) os::CloseSharedMemory(segment);
  return result;
}

}  // namespace

int Main(int argc, char** argv) {
  Say(kBuild.version);
  if (IsUnload(argc, argv)) return Unload();
  if (os::EventExists(kBuild.residentSemaphore)) {
    Say("already loaded");
    return kAlreadyLoaded;
  }
  if (std::getenv(kResidentMark)) return Resident();
  return Launch();
}

}  // namespace kesh::keeper

int main(int argc, char** argv) { return kesh::keeper::Main(argc, argv); }
