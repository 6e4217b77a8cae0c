// MapKey: a key through the INI key substitutions of the contexts asked for.
#include "config/options.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "lists/lists.h"

namespace kesh {

int MapKey(int key, unsigned contexts) {
  int upper = key;
  if (key >= 0 && key < 256) upper = static_cast<unsigned char>(ListUpper(static_cast<char>(key)));
  const SessionOptions& options = Options();
  for (std::size_t i = 0; i < KeyMapSize(options); ++i) {
    if (KeyMapKey(options, i) != upper) continue;
    const std::uint16_t value = KeyMapValue(options, i);
    if ((value & kKeyContextMask & contexts) == 0) continue;
    if (value & kKeyNormal) return key | keys::kNormalBit;
    return value & kKeyFunctionMask;
  }
  return key;
}

}  // namespace kesh
