#pragma once
// When two file paths are the same file. Paths compare case-sensitively here
// (a.xlsx and A.xlsx are two files), and two paths that reach the same file
// (same device and inode, e.g. through a link) are the same file. A run may
// override the case rule for itself; other runs never see the override.

#include <cstddef>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Common {

class PathIdentity {
 public:
  // Ordinal comparison of path texts, ignoring case when asked.
  struct PathComparer {
    bool IgnoreCase = false;
    int Compare(std::string_view a, std::string_view b) const;
    bool Equals(std::string_view a, std::string_view b) const { return Compare(a, b) == 0; }
    std::size_t Hash(std::string_view path) const;
    bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
  };

  // The current run's override, else the platform's rule.
  static bool IgnoreCase();
  [[nodiscard]] static RunBinding OverrideIgnoreCase(bool ignoreCase);
  static PathComparer Comparer() { return PathComparer{IgnoreCase()}; }

  // Both made absolute ("." and ".." resolved against the current folder) and
  // compared under the case rule; otherwise the same file on disk. Throws
  // ArgumentException for an empty path.
  static bool SameFullPath(std::string_view path1, std::string_view path2);
};

}  // namespace Ruvex::Core::Common
