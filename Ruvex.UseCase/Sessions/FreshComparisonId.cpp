#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/ResultFolder.h"

namespace Ruvex::UseCase {

std::set<std::string> FreshComparisonId::IdsIn(const std::string& folder) {
  std::set<std::string> ids;
  if (folder.empty()) return ids;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    if (!it->is_directory(kind)) continue;
    if (auto id = Core::Common::ResultFolder::IdOf(it->path().filename().string())) ids.insert(std::move(*id));
  }
  return ids;
}

std::string FreshComparisonId::Draw(const Places& places) {
  std::set<std::string> taken = IdsIn(places.WorkRoot);
  if (places.OutputFolder) taken.merge(IdsIn(Core::Common::FullPath(*places.OutputFolder)));
  return Core::Common::ComparisonId::New(
      [&](std::string_view id) { return taken.contains(std::string(id)) || (places.IsKept && places.IsKept(id)); });
}

}  // namespace Ruvex::UseCase
