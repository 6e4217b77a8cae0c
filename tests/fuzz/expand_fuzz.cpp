// Feeds arbitrary command lines to alias and variable expansion against small
// hostile lists (self-references, mutual references, long values, aliases that
// loop or multiply their arguments): expansion must end with a result, never
// crash, hang or grow a line past its buffer.
// Run with -close_fd_mask=2: error reports go to standard error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "config/options.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "lists/lists.h"
#include "namespace_objects.h"

namespace {
const std::string& FuzzNamespace() {
  static const std::string ns = "fuzz" + std::to_string(::getpid());
  return ns;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("KESH_NAMESPACE", FuzzNamespace().c_str(), 1);
  // The local alias segment would outlive the run: libFuzzer ends with exit().
  std::atexit([] { kesh::testing::RemoveNamespaceObjects(FuzzNamespace()); });
  ::setenv("KESH_CLOCK", "private", 1);
  ::setenv("KESH_REBOOT", "record:/dev/null", 1);
  kesh::SetEnvVar("A", "%A");
  kesh::SetEnvVar("B", "%C%");
  kesh::SetEnvVar("C", "%B%");
  kesh::SetEnvVar("D", "x%D%");
  kesh::SetEnvVar("E", "%[%E%]");
  kesh::SetEnvVar("L", std::string(1000, 'l'));
  kesh::SetEnvVar("N", "L");
  kesh::SetEnvVar("P", "%%%L%%L%%%");
  kesh::SetEnvVar(std::string(1, '\x01') + "I", "%I");
  kesh::Options().LocalAliases = 1;
  kesh::AttachLists();
  for (const char* alias :
       {"a=b %1 %a", "b=a %2$", "w=echo %$ %$ %$ %$ %#", "l=*l %1 x", "d=%0 %9$", "q=`%1` %", "c=%c%"})
    kesh::ListSet(kesh::AliasList(), alias);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the expansion switches, the buffer and nesting.
  const std::uint8_t setup = data[0];
  kesh::Options().ExpansionFlags =
      static_cast<std::uint8_t>(setup & (kesh::kNoNestedVariables | kesh::kNoCompound | kesh::kNoEscapes));
  // Separators and parameter characters that are also name characters.
  kesh::Options().CommandSep = (setup & 0x20) ? '_' : '&';
  kesh::Options().ParameterChar = (setup & 0x40) ? '%' : '$';
  const bool nested = setup & 0x01;
  const std::size_t limit = (setup & 0x02) ? kesh::kExpansionBufferMax : kesh::kLineBufferMax;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.size() > limit) text.resize(limit);
  // Function names all begin with "q", which no function has, so no input can
  // reach a function that runs commands or touches files.
  for (std::size_t pos = 0; (pos = text.find("%@", pos)) != std::string::npos; pos += 3) text.insert(pos + 2, 1, 'q');
  if (text.size() > limit) text.resize(limit);
  // Sometimes the line goes through alias expansion first, as a command does.
  if ((setup & 0x04) && kesh::ExpandAliases(text, limit) == 0 && text.size() > limit) __builtin_trap();
  kesh::ExpandVariables(text, nested ? 1 : 0, limit);
  if (text.size() > limit) __builtin_trap();
  kesh::TranslateEscapes(text);
  return 0;
}
