#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/RunCancellation.h"

namespace Ruvex::UseCase {

UnfinishedResultFolder::UnfinishedResultFolder(std::string folder) : folder_(std::move(folder)) {
  std::error_code error;
  existed_ = folder_.empty() || std::filesystem::exists(std::filesystem::symlink_status(folder_, error));
}

UnfinishedResultFolder::~UnfinishedResultFolder() {
  if (finished_ || existed_ || std::uncaught_exceptions() <= failuresBefore_) return;
  if (!Core::Common::RunCancellation::IsRequested()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace Ruvex::UseCase
