/*
 * Reads the environment afresh on each call and keeps no state.
 */
#include "os/line_ends.h"

#include <cstdlib>
#include <string_view>

namespace kesh::os {

bool StartWithCrLf() {
  const char* setting = std::getenv("KESH_LINEENDS");
  if (!setting) return false;
  const std::string_view value(setting);
  if (value.size() != 4) return false;
  // Setting bit 0x20 folds case: 'C' (0x43) becomes 'c' (0x63).
  for (std::size_t i = 0; i < 4; ++i)
    if ((value[i] | 0x20) != "crlf"[i]) return false;
  return true;
}

}  // namespace kesh::os
