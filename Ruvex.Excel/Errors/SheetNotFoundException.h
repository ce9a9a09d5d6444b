#pragma once
// A sheet asked for by name does not exist in a workbook. Carries the names
// the workbook does have, in workbook order, when the raiser knows them.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/UserSideException.h"

namespace Ruvex::Excel {

class SheetNotFoundException final : public Core::Common::UserSideException {
 public:
  SheetNotFoundException(std::string path, std::string sheetName);

  const std::string& Path() const noexcept { return path_; }
  const std::string& SheetName() const noexcept { return sheetName_; }
  const std::optional<std::vector<std::string>>& Candidates() const noexcept { return candidates_; }
  // Set by the raiser right after construction.
  void SetCandidates(std::vector<std::string> names) { candidates_ = std::move(names); }

 private:
  std::string path_;
  std::string sheetName_;
  std::optional<std::vector<std::string>> candidates_;
};

}  // namespace Ruvex::Excel
