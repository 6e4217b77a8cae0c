// ListSet and ListLookup against a plain model of the environment list: every
// change either applies exactly as the model says or fails leaving the list as
// it was; the list stays well formed and within its segment. An environment
// list with a name index runs beside it and must hold the same bytes and give
// the same answers. Alias lists (with their abbreviations) are checked for
// shape only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lists/lists.h"

namespace {

using Model = std::vector<std::pair<std::string, std::string>>;

std::string Upper(std::string s) {
  for (char& c : s) c = kesh::ListUpper(c);
  return s;
}

void ApplyToModel(Model& model, std::string text) {
  text.resize(std::min(text.find('\0'), text.size()));  // a NUL ends the text
  const std::size_t eq = text.find('=');
  // A new name keeps the case typed; an existing one keeps its own.
  const std::string name = text.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
  for (auto it = model.begin(); it != model.end(); ++it) {
    if (Upper(it->first) != Upper(name)) continue;
    if (value.empty())
      model.erase(it);
    else
      it->second = value;
    return;
  }
  if (!value.empty()) model.emplace_back(name, value);
}

void CheckShape(const kesh::StringList& list) {
  const std::size_t end = kesh::ListEnd(list);
  if (end + 1 >= list.Size() || list.Data()[end] != '\0') __builtin_trap();
  if (end > 0 && list.Data()[end - 1] != '\0') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool alias = data[0] & 1;
  std::vector<char> storage(8192, '\0');
  std::uint32_t listSize = 2048;
  kesh::StringList list{std::span<char>(storage), &listSize,
                        alias ? kesh::ListKind::Alias : kesh::ListKind::Environment, nullptr};
  std::vector<char> indexedStorage(8192, '\0');
  std::uint32_t indexedSize = 2048;
  kesh::ListIndex index;
  kesh::StringList indexed{std::span<char>(indexedStorage), &indexedSize, kesh::ListKind::Environment, nullptr, &index};
  Model model;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t stop = input.find('\n', at);
    if (stop == std::string::npos) stop = input.size();
    std::string text = input.substr(at, stop - at);
    at = stop + 1;
    if (text.empty()) continue;
    const char op = text[0];
    text.erase(0, 1);
    if (op == '?') {
      const auto found = kesh::ListLookup(list, text);
      if (found && (found->data() < list.Data() || found->data() + found->size() > list.Data() + list.Size()))
        __builtin_trap();
      if (!alias) {
        const auto viaIndex = kesh::ListLookup(indexed, text);
        if (found.has_value() != viaIndex.has_value()) __builtin_trap();
        if (found && found->data() - list.Data() != viaIndex->data() - indexed.Data()) __builtin_trap();
      }
      continue;
    }
    if (!alias) {
      std::string twin = text;
      kesh::ListSet(indexed, twin);
    }
    const std::vector<std::string_view> before = kesh::ListEntries(list);
    std::vector<std::string> saved(before.begin(), before.end());
    std::string shaped = text;
    const int result = kesh::ListSet(list, shaped);
    CheckShape(list);
    if (result != 0) {
      const std::vector<std::string_view> after = kesh::ListEntries(list);
      if (std::vector<std::string>(after.begin(), after.end()) != saved) __builtin_trap();
      continue;
    }
    if (alias) continue;
    ApplyToModel(model, text);
    const std::vector<std::string_view> entries = kesh::ListEntries(list);
    if (entries.size() != model.size()) __builtin_trap();
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] != model[i].first + "=" + model[i].second) __builtin_trap();
    const std::size_t end = kesh::ListEnd(list);
    if (kesh::ListEnd(indexed) != end || indexed.Size() != list.Size() ||
        std::memcmp(indexed.Data(), list.Data(), end + 1) != 0)
      __builtin_trap();
  }
  return 0;
}
