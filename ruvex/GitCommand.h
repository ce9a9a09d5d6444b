#pragma once
// ruvex git: the Git external diff driver and difftool. Every call it
// understands ends with exit code 0, so Git never stops on it.

#include <string>
#include <tuple>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"

#include "ruvex/CliArgs.h"
#include "ruvex/CliContext.h"
#include "ruvex/GitInvocation.h"

namespace Ruvex::Cli {

class GitCommand {
 public:
  static int Run(const CliArgs& args, const CliContext& context);
  // The part after the last "/" or "\"; the whole path when it has neither.
  // A directory diff: both folders compared as trees; failures are shown, never the exit code.
  static int CompareFolders(const CliArgs& args, const CliContext& context, const std::string& left,
                            const std::string& right);
  static std::string FileName(const std::string& path);
  static std::string RepoPath(const GitInvocation& call);
  // (name A, name B, naming) as the Git line shows them.
  static std::tuple<std::string, std::string, Core::Comparison::TwoWayNaming> Names(const GitInvocation& call);
  // The path as "./..." relative to the root that holds it; unchanged when neither does.
  static std::string RootRelative(const std::string& path, const std::string& rootA, const std::string& rootB);
};

}  // namespace Ruvex::Cli
