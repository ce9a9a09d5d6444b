#pragma once
// Where a new run's result folder goes: under the work root, named by the
// current local time and the comparison ID. The folder is not created here.

#include <string>
#include <string_view>

namespace Ruvex::UseCase {

class ResultFolderPath {
 public:
  static std::string Under(const std::string& workRoot, std::string_view id);
};

}  // namespace Ruvex::UseCase
