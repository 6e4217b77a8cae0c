// The command history is not kept yet: lines typed at the prompt are not
// recorded. The history segment itself is attached with the other lists.
#include "lists/history.h"

namespace kesh {

void AddToHistory(std::string_view) {}

}  // namespace kesh
