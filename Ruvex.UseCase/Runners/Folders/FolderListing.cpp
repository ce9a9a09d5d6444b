#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"

namespace Ruvex::UseCase {

bool FolderListing::IsTargetExcelFile(std::string_view fileName) {
  if (fileName.size() > 1 && fileName.starts_with("~$")) return false;
  return ExcelFileTypes::HasExcelExtension(fileName);
}

std::vector<std::string> FolderListing::PathsByName(std::vector<Found> found) {
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
    return Core::Text::CompareOrdinalIgnoreCase(x.Name, y.Name) < 0;
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& f : found) paths.push_back(std::move(f.Path));
  return paths;
}

std::vector<std::string> FolderListing::ListExcelFiles(const std::string& folder) {
  std::vector<Found> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code code;
    if (!entry.is_regular_file(code)) continue;  // folders, dangling links, devices
    std::string name = entry.path().filename().string();
    if (!IsTargetExcelFile(name)) continue;
    found.push_back({std::move(name), entry.path().string()});
  }
  return PathsByName(std::move(found));
}

std::vector<std::string> FolderListing::ReadTopFolder(const std::string& folder,
                                                      const std::function<std::vector<std::string>()>& step) {
  try {
    return step();
  } catch (const std::system_error&) {  // filesystem_error included
    throw Excel::FolderUnreadableException(folder, std::current_exception());
  }
}

}  // namespace Ruvex::UseCase
