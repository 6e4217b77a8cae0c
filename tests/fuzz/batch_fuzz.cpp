// Fuzzes whole batch files: the input picks lines of the shell's grammar
// (blocks, loops, labels, subroutines, calls, variables, redirections,
// compound commands, list and file commands), which run through the batch
// processor as a batch file started from the prompt. The run stays inside a
// scratch directory that is drive C: (every name the shell can form lies
// there), no external program can be found (PATH names nothing and no file
// the run makes is executable; no command that starts programs, sessions or
// the screen is generated), and the clock and reboot doubles are set. A timer
// cancels the batch job of an input that loops, as an internal stack
// overflow would. Checked: no crash, and every batch frame ends.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "batch/batch.h"
#include "config/ini.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "namespace_objects.h"
#include "os/signals.h"

namespace {

namespace fs = std::filesystem;

fs::path& Scratch() {
  static fs::path scratch;
  return scratch;
}

const std::string& FuzzNamespace() {
  static const std::string ns = "batchfuzz" + std::to_string(::getpid());
  return ns;
}

kesh::SessionOptions& StartOptions() {
  static kesh::SessionOptions options;
  return options;
}

// Reads the input as a stream of choices.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  unsigned Next(unsigned range) { return range == 0 || Done() ? 0 : data_[at_++] % range; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Next(N)];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kWords[] = {"a",           "b",     "x y", "\"q u\"", "1",    "0",   "-3",         "10",
                              "%1",          "%2",    "%0",  "%x",      "%i",   "%%i", "%@len[abc]", "%@eval[2*3]",
                              "%@upper[%1]", "%_cwd", "%?",  "%_batch", "%[x]", "%9$", "%#",         "^",
                              "`b t`",       "(",     ")",   "",        "*",    "sub", "out.txt",    "f.btm"};
const char* const kConditions[] = {"1==1",       "a==b",         "%1==a",           "\"%x\"==\"\"",   "%x lt 5",
                                   "%i ge 2",    "errorlevel 1", "exist out.txt",   "isdir sub",      "isalias q",
                                   "islabel L2", "not 1==2",     "1==1 .and. a==b", "a==a .or. 1==2", "%@len[%x] gt 2",
                                   "defined"};
const char* const kRedirections[] = {" > out.txt",   " >> out.txt", " < out.txt", " 2> err.txt",
                                     " >& both.txt", " >! out.txt", " > nul",     " > sub\\o.txt"};
const char* const kLabels[] = {"L1", "L2", "L3", "sub1", "missing"};

std::string Word(Choices& c) { return c.Pick(kWords); }

std::string Command(Choices& c, int depth);

std::string Simple(Choices& c, int depth) {
  switch (c.Next(30)) {
    case 0: return "echo " + Word(c) + " " + Word(c);
    case 1: return "echos " + Word(c);
    case 2: return "set x=" + Word(c);
    case 3: return "set x=%@eval[%x + 1]";
    case 4: return "unset x";
    case 5: return "alias q=echo alias " + Word(c);
    case 6: return "q " + Word(c);
    case 7: return "unalias q";
    case 8: return std::string("if ") + c.Pick(kConditions) + " " + Command(c, depth + 1);
    case 9: return std::string("iff ") + c.Pick(kConditions) + " then";
    case 10: return c.Next(2) ? "else" : std::string("elseiff ") + c.Pick(kConditions) + " then";
    case 11: return "endiff";
    case 12:
      return c.Pick({"do 2", "do 0", "do i = 1 to 3", "do i = 3 to 1 by -1", "do forever", "do while %x lt 3",
                     "do until %x ge 2", "do", "do x"});
    case 13: return c.Pick({"enddo", "leave", "iterate"});
    case 14: return std::string(c.Next(2) ? "goto " : "gosub ") + c.Pick(kLabels);
    case 15:
      return c.Pick(
          {"return", "shift", "setlocal", "endlocal", "quit", "cancel", "rem x", "loadbtm on", "loadbtm off"});
    case 16: return std::string(":") + c.Pick(kLabels);
    case 17: return "for %%i in (" + Word(c) + " " + Word(c) + " *.txt) do " + Command(c, depth + 1);
    case 18: return c.Pick({"md sub", "cd sub", "cd ..", "cd \\", "rd sub", "pushd sub", "popd", "dirs"});
    case 19:
      return c.Pick({"type out.txt", "copy out.txt copy.txt", "del copy.txt", "ren out.txt moved.txt",
                     "attrib +r out.txt", "describe out.txt /d\"note\"", "ffind /t\"a\" *.txt"});
    case 20: return c.Next(5) ? std::string(c.Pick({"text", "endtext", "echo on", "echo off"})) : "@echo " + Word(c);
    case 21: return std::string("on ") + c.Pick({"error echo handled", "break echo broke", "errormsg echo msg"});
    case 22: return "call " + std::string(c.Pick({"f.btm", "g.btm", "g.btm a b", "missing.btm"}));
    case 23: return c.Pick({"date", "time", "ver", "timer", "history", "setdos", "set", "alias", "vol", "free"});
    case 24: return "(" + Command(c, depth + 1) + " & " + Command(c, depth + 1) + ")";
    case 25: return c.Pick({"setdos /x-5", "setdos /x0", "setdos /c^", "setdos /c&", "setdos /e^"});
    case 26: return "global /q " + Command(c, depth + 1);
    case 27: return "except (*.txt) " + Command(c, depth + 1);
    case 28: return "g.btm " + Word(c);
    default: return "history /r out.txt";
  }
}

std::string Command(Choices& c, int depth) {
  std::string command = depth > 3 ? std::string("echo deep") : Simple(c, depth);
  if (c.Next(5) == 0) command += c.Pick(kRedirections);
  switch (depth > 2 ? 0 : c.Next(8)) {
    case 1: return command + " & " + Command(c, depth + 1);
    case 2: return command + " && " + Command(c, depth + 1);
    case 3: return command + " || " + Command(c, depth + 1);
    default: return command;
  }
}

std::string BatchText(Choices& c, std::size_t lines) {
  std::string text;
  for (std::size_t n = 0; n < lines && !c.Done(); ++n) text += Command(c, 0) + (c.Next(4) ? "\r\n" : "\n");
  return text;
}

// The timer's budget (processor time, user and system alike, so libFuzzer
// keeps its own alarm for hangs and a loop of system calls such as "md sub &
// cd sub" is caught too) is per input; an input that runs past it loops (GOTO back, DO
// FOREVER, calls without end) and is cancelled as a whole.
// Past the budget the input is cancelled as Ctrl+C would cancel it, so also
// a command that walks or repeats on its own (GLOBAL over a tree that its
// command keeps growing) ends at its next break check.
void OnTimer(int) {
  kesh::Batch().interrupts |= kesh::kCancelAllPending;
  ::raise(SIGINT);
}

void SetTimer(long firstMs, long everyMs) {
  itimerval t{};
  t.it_value.tv_sec = firstMs / 1000;
  t.it_value.tv_usec = (firstMs % 1000) * 1000;
  t.it_interval.tv_usec = everyMs * 1000;
  ::setitimer(ITIMER_PROF, &t, nullptr);
}

void ClearScratch() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Scratch(), error)) {
    if (entry.path().filename() == ".home") continue;
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The shell works in the scratch directory (its current directory is the
  // process's), so the corpus and artifact paths become absolute first. The
  // batch files' output and error reports go to /dev/null; libFuzzer and the
  // sanitizers keep a standard error of their own.
  static std::vector<std::string> words(*argv, *argv + *argc);
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string& w = words[i];
    if (w.empty()) continue;
    if (w[0] != '-') {
      w = fs::absolute(w).string();
      continue;
    }
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="})
      if (w.starts_with(flag) && w.size() > flag.size() && w[flag.size()] != '/')
        w = flag + fs::absolute(w.substr(flag.size())).string();
  }
  words.push_back("-close_fd_mask=3");
  static std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(words.size());
  *argv = args.data();

  char dir[] = "/tmp/kesh-batch-fuzz-XXXXXX";
  if (!::mkdtemp(dir)) std::abort();
  Scratch() = dir;
  fs::create_directories(Scratch() / ".home" / ".config");
  std::atexit([] {
    std::error_code error;
    fs::remove_all(Scratch(), error);
    kesh::testing::RemoveNamespaceObjects(FuzzNamespace());
  });
  const std::string home = (Scratch() / ".home").string();
  ::setenv("KESH_DRIVES", ("C=" + Scratch().string()).c_str(), 1);
  ::setenv("KESH_NAMESPACE", FuzzNamespace().c_str(), 1);
  ::setenv("KESH_CLOCK", "private", 1);
  ::setenv("KESH_REBOOT", "record:/dev/null", 1);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  for (const char* name : {"TMUX", "DISPLAY", "WAYLAND_DISPLAY", "TERMINAL"}) ::unsetenv(name);
  if (::chdir(Scratch().c_str()) != 0) std::abort();

  kesh::SetDefaults(kesh::Options());
  kesh::Options().LocalAliases = kesh::Options().LocalHistory = kesh::Options().LocalDirHistory = 1;
  kesh::AttachLists();
  StartOptions() = kesh::Options();
  kesh::os::InstallSignalHandlers();
  struct sigaction sa {};
  sa.sa_handler = OnTimer;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPROF, &sa, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Choices choices(data, size);
  const std::string main = BatchText(choices, 1 + choices.Next(40));
  const std::string called = BatchText(choices, choices.Next(12));

  ClearScratch();
  kesh::Options() = StartOptions();
  kesh::Batch() = kesh::BatchState{};
  kesh::Batch().level = -1;
  kesh::ChangeDirectory("C:\\", true);
  kesh::ProcessLine("unalias * & unset *", false);
  kesh::SetEnvVar("PATH", "C:\\NOWHERE");
  // f.btm runs from memory; g.btm is read from disk line by line, or from
  // memory after LOADBTM ON.
  std::ofstream(Scratch() / "f.btm", std::ios::binary) << main;
  std::ofstream(Scratch() / "g.btm", std::ios::binary) << called;
  std::ofstream(Scratch() / "out.txt", std::ios::binary) << "a\r\nb x\r\n";

  SetTimer(100, 20);
  try {
    kesh::ProcessLine(choices.Next(2) ? "f.btm a b" : "call g.btm x & f.btm", false);
  } catch (const kesh::BreakUnwind&) {
  }
  SetTimer(0, 0);
  kesh::FlushOutput();
  if (kesh::BatchRunning()) __builtin_trap();  // a batch frame outlived its file
  if (kesh::Batch().flowState >> 28) __builtin_trap();
  kesh::Batch() = kesh::BatchState{};
  kesh::Batch().level = -1;
  return 0;
}
