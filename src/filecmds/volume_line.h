// The volume line that DIR, VOL and FREE (and @label through ReadVolumeInfo)
// share.
#pragma once
#include <string_view>

namespace kesh {

// For a name that begins with a drive letter and a colon, writes
// " Volume in drive X is LABEL" (or "unlabeled") and, when the serial number
// is not zero, "   Serial number is hhhh:hhhh", with no line end. Returns 0,
// or 2 after reporting invalid drive (a name without drive) or the system
// error that kept the label from being read.
int ShowVolumeLine(std::string_view name);

}  // namespace kesh
