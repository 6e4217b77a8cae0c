// The drives VOL and FREE report on: each argument, or the current drive.
#pragma once
#include <functional>
#include <string>

namespace kesh {

// Calls report with each argument of args (the current drive's "X:" when there
// is none); the result is 2 when any call returned non-zero, else 0.
int ForEachDriveArgument(const std::string& args, const std::function<int(const std::string&)>& report);

}  // namespace kesh
