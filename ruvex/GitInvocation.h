#pragma once
// One call of ruvex git, as Git's external-diff protocol or a difftool
// command line made it: which files hold the two sides and what to call them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Cli {

enum class GitInvocationKind { Modified = 0, Added = 1, Deleted = 2, Renamed = 3, Unmerged = 4, Difftool = 5 };

struct GitInvocation {
  using Environment = std::function<std::optional<std::string>(const std::string& name)>;

  GitInvocationKind Kind = GitInvocationKind::Modified;
  // Git's repository path, the difftool's merged path, or a file path.
  std::string Path;
  std::optional<std::string> NewPath;
  std::optional<std::string> OldFile;
  std::optional<std::string> NewFile;
  // Path lies in the repository (Git named it), not only a temporary file.
  bool HasRepoPath = false;

  bool operator==(const GitInvocation&) const = default;

  // None when the words fit no form Git uses.
  static std::optional<GitInvocation> Parse(const std::vector<std::string>& words, const Environment& environment);
  static bool IsAbsent(std::string_view file, std::string_view hex, std::string_view mode);
  // "/dev/null", or a Windows "nul" device in any letter case.
  static bool IsAbsentFile(std::string_view path);
};

}  // namespace Ruvex::Cli
