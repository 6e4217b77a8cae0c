// Environment lookups for variable expansion. A line with many references
// would otherwise walk the whole environment list once per reference; the
// index maps every name of a copy of the list to its value. Before each use
// the copy is compared with the list (one memory comparison), so any change
// to the environment, by whatever path, rebuilds the index.
#pragma once
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kesh {

class EnvironmentIndex {
 public:
  // Brings the index up to date with the environment list.
  void Refresh();
  // The value FindEnvVar would give (names compared without regard to case).
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<char> copy_;
  std::unordered_map<std::string_view, std::string_view, NameHash, NameEqual> values_;
};

// The index variable expansion uses.
EnvironmentIndex& ExpansionEnvironment();

}  // namespace kesh
