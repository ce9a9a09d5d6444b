#pragma once
// Saving a finished comparison's session record without letting the file
// system spoil the comparison: a record that cannot be written is not there,
// the comparison still reports success, and the local error log says why.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::UseCase {

class RecipeWriter {
 public:
  // Stamps the record and saves the stamped copy. File-system failures
  // (std::system_error) go to the local error log only; every other failure, the argument error
  // of a malformed ID among them, reaches the caller.
  // With `spooled`, the record's container and rows come from it.
  static void TrySave(const SessionRepository& repository, const SessionRecord& record,
                      const std::optional<std::string>& resultFolder = std::nullopt,
                      SessionEntrySpool* spooled = nullptr);
  // PendingRecord::Finish, its file-system failures as TrySave's.
  static void TryFinish(PendingRecord& record, std::vector<std::string> outputPaths,
                        std::optional<std::string> reportPath);
};

}  // namespace Ruvex::UseCase
