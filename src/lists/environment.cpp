// EnvList: the shell's own environment, a StringList in a block of the shell.
// Child programs receive its entries as their environment.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "config/options.h"
#include "lists/lists.h"
#include "os/environment_block.h"

namespace kesh {
namespace {

// The block lives in zero-initialised static storage: pages the environment
// never reaches are never touched, so a start-up does not clear 64 KB.
std::span<char> StaticBlock() {
  static std::array<char, os::kSegmentMapSize> block{};
  return block;
}

struct Environment {
  std::span<char> storage = StaticBlock();
  std::vector<char> large;  // only for an inherited environment above 64 KB
  std::uint32_t size = kListGrowth;
  ListIndex index;
  StringList list{std::span<char>(storage), &size, ListKind::Environment, nullptr, &index};
};

Environment& TheEnvironment() {
  static Environment environment;
  return environment;
}

bool& Initialised() {
  static bool initialised = false;
  return initialised;
}

// Free space an inherited environment must leave in the static block.
constexpr std::size_t kEnvironmentHeadroom = 4 * kListGrowth;

// FOR variables live in the environment under "\x01c"; they are the shell's own.
bool PrivateEntry(std::string_view entry) { return !entry.empty() && entry[0] == '\x01'; }

}  // namespace

// Until the start-up hands it over, the shell's environment is the process's.
StringList& EnvList() {
  if (!Initialised()) InitEnvironment(os::ProcessEnvironment());
  return TheEnvironment().list;
}
StringList& MasterEnvList() { return EnvList(); }

void InitEnvironment(char** environment) {
  Initialised() = true;
  Environment& env = TheEnvironment();
  std::size_t used = 0;
  for (char** e = environment; e && *e; ++e)
    if (std::strchr(*e, '=') && **e != '=') used += std::strlen(*e) + 1;
  // The block is at least 2048 bytes and grows in steps from the inherited size.
  std::size_t size = used + 1 < kListGrowth ? kListGrowth : used + 1;
  // Clear what an earlier environment may have used; the rest is still zero.
  const std::size_t used_before = std::min<std::size_t>(std::max<std::size_t>(env.size, size), env.storage.size());
  std::fill_n(env.storage.begin(), used_before, '\0');
  // An inherited environment that leaves little of the static block free gets
  // a block of its own with room to grow as much again: otherwise every SET
  // (and a pipe's shell setting COMSPEC) would find it full.
  if (size + kEnvironmentHeadroom > env.storage.size()) {
    env.large.assign(size + os::kSegmentMapSize, '\0');
    env.storage = std::span<char>(env.large);
  }
  // Inherited names keep their case (lookups ignore it; programs rely on it).
  std::size_t at = 0;
  for (char** e = environment; e && *e; ++e) {
    if (!std::strchr(*e, '=') || **e == '=') continue;
    const std::size_t length = std::strlen(*e);
    std::memcpy(env.storage.data() + at, *e, length);
    at += length + 1;
  }
  env.size = static_cast<std::uint32_t>(size);
  env.list.bytes = env.storage;
  env.list.sizeOption = &Options().EnvironmentSize;
  ListChanged(env.list);
  Options().EnvironmentSize = static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size);
}

std::optional<std::string> FindEnvVar(std::string_view name) {
  if (auto value = ListLookup(EnvList(), name)) return std::string(*value);
  return std::nullopt;
}

int SetEnvVar(std::string_view text) { return ListSet(EnvList(), std::string(text)); }

int SetEnvVar(std::string_view name, std::string_view value) {
  std::string text(name);
  text += '=';
  text += value;
  return ListSet(EnvList(), std::move(text));
}

int SetEnvVarAt(EnvValueSlot& slot, std::string_view name, std::string_view value) {
  StringList& list = EnvList();
  ListIndex& index = *list.index;
  index.Prepare(list);  // a change nobody reported moves the layout on
  if (slot.layout == index.Layout() && !value.empty() && value.size() == slot.length &&
      value.find('\0') == std::string_view::npos) {
    std::memcpy(list.Data() + slot.value, value.data(), value.size());
    return 0;
  }
  const int result = SetEnvVar(name, value);
  slot.layout = ~std::uint64_t{0};
  if (const std::optional<std::string_view> stored = ListLookup(list, name); stored && result == 0) {
    slot.value = static_cast<std::size_t>(stored->data() - list.Data());
    slot.length = stored->size();
    index.Prepare(list);
    slot.layout = index.Layout();
  }
  return result;
}

bool EnvMayHold(char first) {
  StringList& list = EnvList();
  return list.index->MayHold(list, first);
}

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  for (std::string_view entry : ListEntries(EnvList()))
    if (!PrivateEntry(entry) && entry.find('=') != std::string_view::npos) strings.emplace_back(entry);
  return strings;
}

}  // namespace kesh
