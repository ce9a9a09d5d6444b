#pragma once
// The workbook files a folder level takes part with: the files directly in a
// folder that are workbooks and not lock files, in a stable order, and the
// step that turns a folder that cannot be listed into the user's error.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::UseCase {

class FolderListing {
 public:
  // An entry found in a folder: its name and its path.
  struct Found {
    std::string Name;
    std::string Path;
  };

  // Workbook files directly in the folder, by file name ignoring case (stable).
  // Filesystem failures propagate as std::filesystem::filesystem_error.
  static std::vector<std::string> ListExcelFiles(const std::string& folder);
  // Not a "~$" lock file, and a workbook extension.
  static bool IsTargetExcelFile(std::string_view fileName);
  // The paths of the entries by name ignoring case (stable).
  static std::vector<std::string> PathsByName(std::vector<Found> found);
  // Runs a listing step; an I/O or access failure becomes FolderUnreadableException.
  static std::vector<std::string> ReadTopFolder(const std::string& folder,
                                                const std::function<std::vector<std::string>()>& step);
};

}  // namespace Ruvex::UseCase
