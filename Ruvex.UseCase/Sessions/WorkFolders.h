#pragma once
// The work folder that holds the result folders of the running program.

#include <optional>
#include <string>

namespace Ruvex::UseCase {

class WorkFolders {
 public:
  // None until a program sets it at start-up (or the user picks another folder).
  static std::optional<std::string> Root();
  static void SetRoot(std::optional<std::string> root);
};

}  // namespace Ruvex::UseCase
