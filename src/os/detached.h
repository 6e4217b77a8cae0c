// Starting a program detached from the caller: a new session, no terminal,
// standard handles on /dev/null, the root as its directory (the keeper's
// resident copy, DETACH).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kesh::os {

// Starts the program at hostPath with the given argv (argv[0] included; empty
// means just the path) and this process's environment plus the "NAME=value"
// entries of added: 0 with pid set, or a system error.
int StartDetached(const std::string& hostPath, const std::vector<std::string>& argv, std::int64_t& pid,
                  const std::vector<std::string>& added = {});
// Host path of the running program file.
std::string ExecutablePath();

}  // namespace kesh::os
