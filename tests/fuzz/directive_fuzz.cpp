// Feeds arbitrary lines to ApplyDirective and checks that the options record
// stays sound: the string area within its capacity with every text inside it,
// the key map within its capacity, the signature intact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/directives.h"
#include "config/ini.h"
#include "config/options.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRecord(const kesh::SessionOptions& o) {
  Check(o.stringAreaUsed <= kesh::kStringAreaSize);
  Check(o.keyMapCount <= kesh::kKeyMapCapacity);
  Check(o.Signature == kesh::kOptionsSignature);
  for (const kesh::Directive& d : kesh::DirectiveTable()) {
    if (d.kind != kesh::DirectiveKind::Text && d.kind != kesh::DirectiveKind::Path) continue;
    const std::int16_t offset = o.*d.i16;
    Check(offset == kesh::kNotSet || (offset >= 0 && offset < o.stringAreaUsed));
    if (offset != kesh::kNotSet) Check(!kesh::OptionText(o, offset).empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kesh::SessionOptions options = [] {
    kesh::SessionOptions o;
    kesh::SetDefaults(o);
    return o;
  }();
  // Each input is a few lines applied in turn to one record that lives on
  // across inputs, so the string area and key map fill up and get rewritten.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string message;
    const std::string_view line = text.substr(start, end - start);
    const int result = kesh::ApplyDirective(line, options, 0, message);
    Check(result <= 1);
    Check((result == 1) == !message.empty());
    CheckRecord(options);
    start = end + 1;
  }
  return 0;
}
