#include "os/video_info.h"

#include <cstdlib>
#include <string_view>

namespace kesh::os {

// A terminal that draws with ANSI sequences counts as a VGA adapter.
int VideoAdapterType() { return 3; }

// Terminals known to show no colours: none at all, "dumb", the monochrome
// variants ("-m", "-mono") and the plain DEC terminals.
bool MonochromeDisplay() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return true;
  const std::string_view name(term);
  if (name == "dumb" || name == "vt52" || name == "vt100" || name == "vt220") return true;
  return name.ends_with("-m") || name.ends_with("-mono");
}

}  // namespace kesh::os
