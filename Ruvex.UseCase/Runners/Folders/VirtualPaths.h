#pragma once
// The paths that stand in for the files of an unreadable folder of a tree
// run: a pair or copy with such a path is unread, never opened.

#include <string>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::UseCase {

class VirtualPaths {
 public:
  // Installs a fresh, empty set for the calling run until the binding ends.
  [[nodiscard]] static Core::Common::RunBinding Begin();
  // No-op outside Begin.
  static void Add(const std::string& path);
  static bool Contains(const std::string& path);
};

}  // namespace Ruvex::UseCase
