#pragma once
// The work folder that holds the result folders: the process-wide root of the
// running program, and the cleanup that deletes every result folder in a root.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Ruvex::UseCase {

// What DeleteAll did.
struct WorkFolderCleanup {
  std::vector<std::string> DeletedIds;  // without repeats, in listing order
  int FailedCount = 0;                  // IDs of which some folder could not be deleted
  int OutsideCount = 0;                 // deleted results whose outputs lie elsewhere
};

class WorkFolders {
 public:
  // The settings' work folder as stored (not checked), else the application's data folder.
  static std::string ResolveRootFromSettings();
  // None until a program sets it at start-up (or the user picks another folder).
  static std::optional<std::string> Root();
  static void SetRoot(std::optional<std::string> root);

  // Deletes every entry directly in `workRoot` whose name is a result-folder
  // name (current or older form) and that is a folder or a link to one; a link
  // is removed as a link, never followed. Other folders ("logs") and files stay.
  // A folder that cannot be deleted, wholly or partly, makes its ID a failure
  // and the cleanup goes on. A missing root gives an empty result; failures to
  // list the root propagate.
  static WorkFolderCleanup DeleteAll(const std::string& workRoot);
  // The same, removing each folder through `removeFolder` (which throws
  // std::system_error when it fails).
  static WorkFolderCleanup DeleteAll(const std::string& workRoot,
                                     const std::function<void(const std::string&)>& removeFolder);

  // True when the folder holds nothing but record files ("session*.json") and its
  // record names an output or report that exists elsewhere.
  static bool HasOutputsOutside(const std::string& resultFolder);
};

}  // namespace Ruvex::UseCase
