#include "Ruvex.UseCase/Sessions/RecipeWriter.h"

#include <system_error>

#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

std::exception_ptr RecipeWriter::TrySave(const SessionRepository& repository, const SessionRecord& record,
                                         const std::optional<std::string>& resultFolder, SessionEntrySpool* spooled) {
  try {
    repository.Save(record.Stamped(), resultFolder, spooled);
    return nullptr;
  } catch (const std::system_error&) {
    // The comparison succeeded; its folder just has no record (or the older
    // one). The local log keeps why, for when `ruvex open` finds nothing.
    Telemetry::ErrorReporting::WriteLocal(std::current_exception(), "Session.Save");
    return std::current_exception();
  }
}

std::exception_ptr RecipeWriter::TryFinish(PendingRecord& record, std::vector<std::string> outputPaths,
                                           std::optional<std::string> reportPath) {
  try {
    record.Finish(std::move(outputPaths), std::move(reportPath));
    return nullptr;
  } catch (const std::system_error&) {
    Telemetry::ErrorReporting::WriteLocal(std::current_exception(), "Session.Save");
    return std::current_exception();
  }
}

}  // namespace Ruvex::UseCase
