// Killing a child with everything it started.
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "os/host_file.h"
#include "os/process.h"
#include "os/shared_memory.h"

namespace kesh::os {

namespace {

// Parent of every process, from /proc/<pid>/stat ("pid (name) state ppid ...";
// the name may hold blanks and parentheses, so read after the last ")").
std::multimap<pid_t, pid_t> ChildrenByParent() {
  std::multimap<pid_t, pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  while (dirent* e = ::readdir(proc)) {
    const std::string name = e->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ReadHostFile("/proc/" + name + "/stat");
    const std::string line = text.substr(0, text.find('\n'));
    if (line.empty()) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) continue;
    const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
    children.emplace(static_cast<pid_t>(parent), static_cast<pid_t>(std::stol(name)));
  }
  ::closedir(proc);
  return children;
}

void Terminate(pid_t target) {
  ::kill(target, SIGTERM);
  ::kill(target, SIGCONT);
}

}  // namespace

void KillProcessTree(ProcessId id) {
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0) return;
  const pid_t group = ::getpgid(pid);
  if (group == pid && group != ::getpgrp()) {
    Terminate(-group);
    return;
  }
  // Collect the whole tree first: killing a parent hands its children to init.
  const auto children = ChildrenByParent();
  std::vector<pid_t> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [from, to] = children.equal_range(tree[i]);
    for (auto it = from; it != to; ++it) tree.push_back(it->second);
  }
  for (pid_t p : tree) Terminate(p);
}

}  // namespace kesh::os

namespace kesh::os {

int ReapAfterKill(ProcessId id) {
  int code = 0;
  for (int tries = 0; tries < 200; ++tries) {  // two seconds
    if (TryReapProcess(id, code)) return code;
    ::usleep(10'000);
  }
  const auto pid = static_cast<pid_t>(id);
  const pid_t group = ::getpgid(pid);
  ::kill(group == pid && group != ::getpgrp() ? -group : pid, SIGKILL);
  const int killed = ReapProcess(id);
  // A shell killed outright leaves the names of its objects behind (its own
  // "SHELLsss.nnn" among them) until somebody looks one up: take them away now.
  RemoveUnheldObjects();
  return killed;
}

std::string SignalDescription(int signal) {
  const char* text = ::strsignal(signal);
  return text ? text : "Signal " + std::to_string(signal);
}

}  // namespace kesh::os
