/*
 * Shifts the current UTC instant by the machine's offset to get local wall-clock time, then joins
 * the folder name made from it and the ID onto the work root.
 */
#include "Ruvex.UseCase/Sessions/ResultFolderPath.h"

#include <chrono>
#include <filesystem>

#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"

namespace Ruvex::UseCase {

std::string ResultFolderPath::Under(const std::string& workRoot, std::string_view id) {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  // The offset is asked for this same instant, so it fits the time it is added to.
  const auto offset = Platform::LocalUtcOffset(floor<seconds>(now));
  const Core::Common::ResultFolder::LocalTime local{now.time_since_epoch() + offset};
  return (std::filesystem::path(workRoot) / Core::Common::ResultFolder::Name(local, id)).string();
}

}  // namespace Ruvex::UseCase
