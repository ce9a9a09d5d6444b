#pragma once
// ruvex open: reopens the outputs of an earlier comparison, found by
// comparison ID, result-folder name or folder, or the latest recorded one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "ruvex/CliArgs.h"
#include "ruvex/CliContext.h"

namespace Ruvex::Cli {

class OpenCommand {
 public:
  static int Run(const CliArgs& args, const CliContext& context);

  static std::optional<std::string> Resolve(const std::optional<std::string>& target, const std::string& workRoot);
  static std::optional<std::string> LatestRecorded(const std::string& workRoot);
  static std::optional<std::pair<std::string, std::string>> RecordedWithoutOutputs(
      const std::optional<std::string>& target, const std::string& workRoot);
  static std::vector<std::string> ResultDirs(const std::string& folder);
  static bool HasResults(const std::string& folder);
  static std::string FollowRecipe(const std::string& resultFolder);
  // (painted entries, report): absolute paths of the folders and workbooks
  // directly in `folder` whose names start with "【", sorted by name.
  static std::pair<std::vector<std::string>, std::optional<std::string>> ListOutputs(const std::string& folder);
  static std::optional<UseCase::ThreeWayPainted> SplitThreeWay(const std::vector<std::string>& painted);
};

}  // namespace Ruvex::Cli
