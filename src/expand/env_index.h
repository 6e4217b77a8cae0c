// Environment lookups for variable expansion. A line with many references
// would otherwise walk the whole environment list once per reference; the
// index maps every name of a copy of the list to its value. Before each use
// the copy is compared with the list (one memory comparison), so any change
// to the environment, by whatever path, rebuilds the index.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kesh {

class EnvironmentIndex {
 public:
  // Brings the index up to date with the environment list.
  void Refresh();
  // The value FindEnvVar would give (names compared without regard to case).
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  // One entry of the open-addressing table; positions are in copy_.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t name = 0, nameLength = 0, value = 0, valueLength = 0;
    bool used = false;
  };
  void Rebuild();
  void Insert(std::uint64_t hash, std::size_t name, std::size_t nameLength, std::size_t value,
              std::size_t valueLength);

  std::vector<char> copy_;
  std::vector<Slot> slots_;   // a power of two in size, at most half full
};

// The index variable expansion uses.
EnvironmentIndex& ExpansionEnvironment();

}  // namespace kesh
