// TrackDo: ENDDO, LEAVE and ITERATE, and the lines a DO pass skips.
#include "batch/batch_internal.h"

namespace kesh {

// Steers the innermost running DO pass through the flow fields: BlockExit ends the pass, 1 skips
// the command and 0 lets it through.
int TrackDo(std::string_view firstWord) {
  using namespace flow;
  if (Field(kDoDepth) == 0) return 0;
  const std::string_view word = firstWord.substr(0, 9);
  if (EqualNoCase(word, "ENDDO")) {
    if (Field(kDoSkippedNesting) == 0) return BlockExit;
    Decrease(kDoSkippedNesting);
    return 1;
  }
  const bool skipping = Field(kDoSkippedNesting) != 0 || Field(kLeavePending) != 0;
  if (EqualNoCase(word, "DO")) {
    // After LEAVE a nested DO raises the count to 1 and its ENDDO lowers it to 0, so the next
    // ENDDO is the loop's own.
    if (skipping) Increase(kDoSkippedNesting);
  } else if (!skipping) {
    if (EqualNoCase(word, "LEAVE"))
      Increase(kLeavePending);
    else if (EqualNoCase(word, "ITERATE"))
      return BlockExit;
  }
  return (Field(kDoSkippedNesting) != 0 || Field(kLeavePending) != 0) ? 1 : 0;
}

}  // namespace kesh
