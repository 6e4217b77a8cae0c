// The popup list window is not built yet: PopupList shows nothing and
// returns no choice, so the windows that use it give way at once (the callers
// beep). It is replaced by the real window.
#include "editor/popup.h"

namespace kesh {

std::optional<std::string_view> PopupList(int, int, int, int, std::vector<std::string_view>&, std::size_t,
                                          std::string_view) {
  return std::nullopt;
}

int& PopupExitKey() {
  static int key = 13;
  return key;
}

}  // namespace kesh
