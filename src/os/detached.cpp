#include "os/detached.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "os/shared_objects.h"

extern char** environ;

namespace kesh::os {

int StartDetached(const std::string& hostPath, const std::vector<std::string>& argv, std::int64_t& pid,
                  const std::vector<std::string>& added) {
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  std::vector<std::string> extra = added;
  for (std::string& entry : extra) environment.push_back(entry.data());
  environment.push_back(nullptr);
  std::vector<std::string> words = argv.empty() ? std::vector<std::string>{hostPath} : argv;
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int handle = 0; handle < 3; ++handle)
    posix_spawn_file_actions_addopen(&actions, handle, "/dev/null", handle == 0 ? O_RDONLY : O_WRONLY, 0);
  // Nor any other descriptor the caller had open without close-on-exec (a
  // pipe whose reader would wait for ever for its end): only what it opens
  // itself.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A detached process must not keep the caller's directory (or its mount) busy.
  posix_spawn_file_actions_addchdir_np(&actions, "/");
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = ::posix_spawn(&child, hostPath.c_str(), &actions, &attributes, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return detail::ObjectError(error);
  pid = child;
  return 0;
}

std::string ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

}  // namespace kesh::os
