#pragma once
// A new comparison ID that no comparison of the places it is used in has yet:
// no result folder of the work root (which all three programs share), none of
// the folder a run writes its outputs to instead (`-o`), and no comparison a
// program keeps in memory. An older ID then never opens a newer comparison.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Ruvex::UseCase {

class FreshComparisonId {
 public:
  struct Places {
    std::string WorkRoot;
    std::optional<std::string> OutputFolder;
    // IDs the program keeps that may have no folder yet; none when unset.
    std::function<bool(std::string_view id)> IsKept;
  };

  // Lists the folders once and draws until the ID is free of all of them.
  static std::string Draw(const Places& places);
  // The IDs of the result folders (folders, or links to them) directly in
  // `folder`: none when it cannot be listed.
  static std::set<std::string> IdsIn(const std::string& folder);
};

}  // namespace Ruvex::UseCase
