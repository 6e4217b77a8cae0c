// Regina through dlopen: RexxStart stands for "REXXSAA", RexxSetHalt for
// "RXHALTSET", RexxRegisterSubcomExe for "RXSUBCOMREGISTER".
#include "os/rexx.h"
#include "os/signals.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#include "os/errors.h"

namespace kesh::os {

namespace {

using StartFn = unsigned long (*)(long, RexxString*, const char*, RexxString*, const char*, long, void*, short*,
                                  RexxString*);
using HaltFn = unsigned long (*)(long, long);
using RegisterFn = unsigned long (*)(const char*, RexxHostHandler, unsigned char*);
using FreeFn = unsigned long (*)(void*);

// LoadRexxLibrary fills this once and the other functions read it. RunRexxFile and RunRexxText
// call start unchecked, so a load must have succeeded before them; registerHost and halt are
// tested at each use.
struct Rexx {
  bool loaded = false;
  StartFn start = nullptr;
  HaltFn halt = nullptr;
  RegisterFn registerHost = nullptr;
  FreeFn freeMemory = nullptr;
  void (*freeFallback)(void*) = nullptr;  // the library's own C library's free
  // Entry i belongs to kBreakSignals[i]. A zeroed entry means the default action, so restoring
  // before any save would drop the handlers in place.
  struct sigaction saved[3]{};
};
Rexx& Interpreter() {
  static Rexx rexx;
  return rexx;
}

// The interpreter's own release function comes first, as it matches its allocator; free from the
// library's side is the second choice.
void ReleaseRexxMemory(const Rexx& rexx, void* memory) {
  if (rexx.freeMemory)
    rexx.freeMemory(memory);
  else if (rexx.freeFallback)
    rexx.freeFallback(memory);
}

constexpr int kBreakSignals[3] = {SIGINT, SIGQUIT, SIGTERM};

// RTLD_NOW makes a library with unresolved symbols fail here instead of in the middle of a script.
// When the variable is set, the default names are not tried.
void* OpenLibrary() {
  // KESH_REXX_LIBRARY names another library (tests use it to make it missing).
  if (const char* name = std::getenv("KESH_REXX_LIBRARY")) return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  for (const char* name : {"libregina.so.3", "libregina.so"})
    if (void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
  return nullptr;
}

}  // namespace

int LoadRexxLibrary(std::string& failedModule) {
  Rexx& rexx = Interpreter();
  if (rexx.loaded) return 0;
  void* lib = OpenLibrary();
  if (!lib) {
    failedModule = "REXX";
    return kErrorModNotFound;
  }
  rexx.start = reinterpret_cast<StartFn>(::dlsym(lib, "RexxStart"));
  rexx.halt = reinterpret_cast<HaltFn>(::dlsym(lib, "RexxSetHalt"));
  rexx.freeMemory = reinterpret_cast<FreeFn>(::dlsym(lib, "RexxFreeMemory"));
  // In a static shell the interpreter's C library is not the shell's own: what
  // it allocated goes back to its free.
  rexx.freeFallback = reinterpret_cast<void (*)(void*)>(::dlsym(lib, "free"));
  // RexxFreeMemory is not required, because ReleaseRexxMemory can fall back to free.
  if (!rexx.start || !rexx.halt) {
    failedModule = "REXX";
    return kErrorProcNotFound;
  }
  rexx.registerHost = reinterpret_cast<RegisterFn>(::dlsym(lib, "RexxRegisterSubcomExe"));
  if (!rexx.registerHost) {
    failedModule = "REXXAPI";
    return kErrorProcNotFound;
  }
  // Set only once the required entries are found, so a failed load is tried again on the next
  // call.
  rexx.loaded = true;
  return 0;
}

// A null argument passes a count of 0, while a pointer to an empty string passes one argument of
// length 0.
long RunRexxFile(const std::string& hostPath, const std::string* argument, const char* environment, short& returnCode) {
  Rexx& rexx = Interpreter();
  RexxString arg{0, nullptr};
  std::string argText;
  if (argument) {
    // The interpreter takes a writable char pointer, so it gets a copy that lives until start
    // returns.
    argText = *argument;
    arg = RexxString{argText.size(), argText.data()};
  }
  RexxString result{0, nullptr};
  returnCode = 0;
  const long rc = static_cast<long>(rexx.start(argument ? 1 : 0, argument ? &arg : nullptr, hostPath.c_str(), nullptr,
                                               environment, 0, nullptr, &returnCode, &result));
  ForgetSignalState();  // the interpreter may have left its own handlers
  if (result.pointer) {
    ReleaseRexxMemory(rexx, result.pointer);
  }
  return rc;
}

long RunRexxText(const std::string& source, const std::string& name, const std::string& argument,
                 const char* environment, short& returnCode, std::string& result, bool& hasResult) {
  Rexx& rexx = Interpreter();
  std::string text = source, argText = argument;
  // The first entry is the source text; the second starts null so that a tokenized image can be
  // recognised afterwards and freed.
  RexxString instore[2] = {{text.size(), text.data()}, {0, nullptr}};
  RexxString arg{argText.size(), argText.data()};
  RexxString out{0, nullptr};
  constexpr long kSubroutine = 1;
  returnCode = 0;
  const long rc = static_cast<long>(
      rexx.start(1, &arg, name.c_str(), instore, environment, kSubroutine, nullptr, &returnCode, &out));
  ForgetSignalState();
  // The pointer decides, not the length: a returned empty string gives hasResult true with an
  // empty result. The text is copied by length before its memory is released.
  hasResult = out.pointer != nullptr;
  result = hasResult ? std::string(out.pointer, out.length) : std::string();
  if (out.pointer) {
    ReleaseRexxMemory(rexx, out.pointer);
  }
  // The interpreter may keep a tokenized image of the text.
  if (instore[1].pointer && rexx.freeMemory) rexx.freeMemory(instore[1].pointer);
  return rc;
}

// Without a loaded registration entry this gives kErrorModNotFound; otherwise the interpreter's
// own code is passed on.
int RegisterRexxHost(const char* environment, RexxHostHandler handler) {
  Rexx& rexx = Interpreter();
  return rexx.registerHost ? static_cast<int>(rexx.registerHost(environment, handler, nullptr)) : kErrorModNotFound;
}

void HaltRexx() {
  Rexx& rexx = Interpreter();
  if (rexx.halt) rexx.halt(static_cast<long>(::getpid()), 0);
}

// A null new action only reads the current handler. There is one set of slots, so a second save
// before the restore overwrites the first.
void SaveRexxSignalHandlers() {
  for (int i = 0; i < 3; ++i) ::sigaction(kBreakSignals[i], nullptr, &Interpreter().saved[i]);
  ForgetSignalState();  // the interpreter's handlers are in place now, not ours
}

void RestoreRexxSignalHandlers() {
  for (int i = 0; i < 3; ++i) ::sigaction(kBreakSignals[i], &Interpreter().saved[i], nullptr);
  ForgetSignalState();
}

}  // namespace kesh::os
