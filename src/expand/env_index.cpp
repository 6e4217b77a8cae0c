#include "expand/env_index.h"

#include <algorithm>
#include <cstring>

#include "lists/lists.h"

namespace kesh {

std::size_t EnvironmentIndex::NameHash::operator()(std::string_view name) const {
  std::size_t h = 14695981039346656037ull;   // FNV-1a over the upper-cased name
  for (const char c : name) h = (h ^ static_cast<unsigned char>(ListUpper(c))) * 1099511628211ull;
  return h;
}

bool EnvironmentIndex::NameEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ListUpper(a[i]) != ListUpper(b[i])) return false;
  return true;
}

void EnvironmentIndex::Refresh() {
  const StringList& list = EnvList();
  const std::size_t size = list.Size();
  if (size == copy_.size() && (size == 0 || std::memcmp(list.Data(), copy_.data(), size) == 0)) return;
  values_.clear();
  copy_.assign(list.Data(), list.Data() + size);
  // Entries up to the empty one; the first entry of a name is the one that counts.
  const char* data = copy_.data();
  std::size_t entry = 0;
  while (entry < size && data[entry] != '\0') {
    const void* nul = std::memchr(data + entry, '\0', size - entry);
    if (!nul) break;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    if (const void* eq = std::memchr(data + entry, '=', end - entry)) {
      const std::size_t equals = static_cast<std::size_t>(static_cast<const char*>(eq) - data);
      values_.try_emplace(std::string_view(data + entry, equals - entry),
                          std::string_view(data + equals + 1, end - equals - 1));
    }
    entry = end + 1;
  }
}

std::optional<std::string_view> EnvironmentIndex::Find(std::string_view name) const {
  // A name ends at its first "=", as the list compares it.
  name = name.substr(0, std::min(name.find('='), name.find('\0')));
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

EnvironmentIndex& ExpansionEnvironment() {
  static EnvironmentIndex index;
  return index;
}

}  // namespace kesh
