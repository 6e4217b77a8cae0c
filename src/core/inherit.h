// Layout of the InheritSegment a pipe's two shells share.
#pragma once
#include <cstddef>

#include "os/pipe.h"

namespace kesh {

inline constexpr std::size_t kInheritSegmentSize = 1830;
inline constexpr std::size_t kNamesOffset = 530;     // batch name and arguments; the handed-back text
inline constexpr std::size_t kNamesSize = 1284;
inline constexpr std::size_t kHandBackSize = 1024;

// Copies the batch state, the frames and the running batch file's name and
// arguments into the segment; and back in the child.
void WriteInheritance(std::byte* base);
void ReadInheritance(const std::byte* base);

}  // namespace kesh
