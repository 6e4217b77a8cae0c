// Layout of the InheritSegment a pipe's two shells share.
#pragma once
#include <cstddef>

namespace kesh {

inline constexpr std::size_t kInheritSegmentSize = 1830;
inline constexpr std::size_t kNamesOffset = 530;  // batch name and arguments; the handed-back text
inline constexpr std::size_t kNamesSize = 1284;
inline constexpr std::size_t kHandBackSize = 1024;
// After the name area: set by the child when it has handed text back. Only
// then is the area text for the parent (a child that never attached the
// segment leaves the parent's own batch names there).
inline constexpr std::size_t kHandedBackFlag = kNamesOffset + kNamesSize;
// Beside it, the status of the child's last command (4 bytes, native order):
// what "/C" reports for the pipeline, while its exit code is its ErrorLevel.
inline constexpr std::size_t kHandedBackStatus = kHandedBackFlag + 1;
// Set by a child that became the program of its last command (nothing of the
// shell was left to run after it): the parent then says what the shell would
// have said of the program's end. The program's name as shown is in the name
// area, the child's LineEnds setting beside the flag.
inline constexpr std::size_t kRanInPlaceFlag = kHandedBackStatus + 4;
inline constexpr std::size_t kRanInPlaceLineEnds = kRanInPlaceFlag + 1;
static_assert(kRanInPlaceLineEnds + 1 <= kInheritSegmentSize);

// Copies the batch state, the frames and the running batch file's name and
// arguments into the segment; and back in the child.
void WriteInheritance(std::byte* base);
void ReadInheritance(const std::byte* base);

}  // namespace kesh
