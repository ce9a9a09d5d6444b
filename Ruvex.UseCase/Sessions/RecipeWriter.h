#pragma once
// Saving a finished comparison's session record without letting the file
// system spoil the comparison: a record that cannot be written is not there
// (nothing half-written is left under its name), the local error log says
// why, and the caller is handed the failure to tell its user.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::UseCase {

class RecipeWriter {
 public:
  // Stamps the record and saves the stamped copy. A file-system failure
  // (std::system_error) goes to the local error log and comes back, null when
  // the record was saved; every other failure, the argument error of a
  // malformed ID among them, is raised.
  // With `spooled`, the record's container and rows come from it.
  static std::exception_ptr TrySave(const SessionRepository& repository, const SessionRecord& record,
                                    const std::optional<std::string>& resultFolder = std::nullopt,
                                    SessionEntrySpool* spooled = nullptr);
  // PendingRecord::Finish, its file-system failures as TrySave's.
  static std::exception_ptr TryFinish(PendingRecord& record, std::vector<std::string> outputPaths,
                                      std::optional<std::string> reportPath);
};

}  // namespace Ruvex::UseCase
