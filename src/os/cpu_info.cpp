/*
 * Derives processor and coprocessor class numbers from the "key : value" lines of /proc/cpuinfo.
 * The functions without parameters fetch that text once per process and pass it to the From
 * variants, whose result depends only on the text given. Field values are views into that text, so
 * it must outlive them.
 */
#include "os/cpu_info.h"

#include <charconv>
#include <string>

#include "os/host_file.h"

namespace kesh::os {
namespace {

// Value of the first "key : value" line with that key, or nothing.
std::string_view Field(std::string_view text, std::string_view key) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    // The whole trimmed key must match, so "fpu_exception" does not answer for "fpu".
    if (name != key) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return value;
  }
  return {};
}

// Finds word only between blanks or the ends of list: in "vfpv3 fp" the hit for "fp" inside
// "vfpv3" is passed over and the last word matches.
bool HasWord(std::string_view list, std::string_view word) {
  std::size_t pos = 0;
  while ((pos = list.find(word, pos)) != std::string_view::npos) {
    const bool startOk = pos == 0 || list[pos - 1] == ' ';
    const std::size_t after = pos + word.size();
    if (startOk && (after == list.size() || list[after] == ' ')) return true;
    pos = after;
  }
  return false;
}

const std::string& CpuInfoText() {
  static const std::string text = ReadHostFile("/proc/cpuinfo");
  return text;
}

}  // namespace

int ProcessorTypeFrom(std::string_view cpuinfo) {
  const std::string_view family = Field(cpuinfo, "cpu family");
  if (family.empty()) return 586;  // not an x86: a 32-bit processor with identification
  int value = 0;
  // Text with no leading digits leaves value at 0, which gives 386; "6" gives 586.
  std::from_chars(family.data(), family.data() + family.size(), value);
  if (value <= 3) return 386;
  return value == 4 ? 486 : 586;
}

int CoprocessorTypeFrom(std::string_view cpuinfo) {
  // Every coprocessor Linux runs on has affine infinity, as the 387 has.
  if (const std::string_view fpu = Field(cpuinfo, "fpu"); !fpu.empty()) return fpu.substr(0, 3) == "yes" ? 387 : 0;
  // Reached only when there is no fpu value.
  const std::string_view features = Field(cpuinfo, "Features");
  return HasWord(features, "fp") || HasWord(features, "vfp") ? 387 : 0;
}

int ProcessorType() { return ProcessorTypeFrom(CpuInfoText()); }
int CoprocessorType() { return CoprocessorTypeFrom(CpuInfoText()); }

}  // namespace kesh::os
