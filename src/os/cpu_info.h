// What the host reports about its processor, in the shell's terms: the
// processor class (286, 386, 486, 586) and the coprocessor (0, 287, 387).
#pragma once
#include <string_view>

namespace kesh::os {

int ProcessorType();
int CoprocessorType();
// The same, read from the text of /proc/cpuinfo.
int ProcessorTypeFrom(std::string_view cpuinfo);
int CoprocessorTypeFrom(std::string_view cpuinfo);

}  // namespace kesh::os
