/*
 * Sorts a Git call into a GitInvocation by its word count: none reads the difftool's environment
 * variables, one is an unmerged path, two or three are difftool files, and seven or more are Git's
 * external-diff arguments. Other counts give no result. A side found absent leaves its file unset
 * and makes the call Added or Deleted.
 */
#include "ruvex/GitInvocation.h"

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::Cli {

namespace {

// Matches the device only as a whole last path part: "C:\tmp\NUL" fits, while "annul" fails
// because an "n" stands before the tail. The length test comes first since size() - 3 would wrap
// around on shorter paths.
bool EndsWithNulDevice(std::string_view path) {
  if (path.size() < 3) return false;
  const auto tail = path.substr(path.size() - 3);
  if (!Core::Text::EqualsOrdinalIgnoreCase(tail, "nul")) return false;
  if (path.size() == 3) return true;
  const char before = path[path.size() - 4];
  return before == '/' || before == '\\';
}

// Needs two or three words, as Parse ensures. An empty third word counts as none: Path then falls
// back to one of the two files and HasRepoPath stays false.
std::optional<GitInvocation> ParseDifftoolWords(const std::vector<std::string>& words) {
  const std::string merged = words.size() == 3 ? words[2] : std::string();
  const bool hasMerged = !merged.empty();
  GitInvocation call;
  call.HasRepoPath = hasMerged;
  if (GitInvocation::IsAbsentFile(words[0])) {
    call.Kind = GitInvocationKind::Added;
    call.Path = hasMerged ? merged : words[1];
    call.NewFile = words[1];
  } else if (GitInvocation::IsAbsentFile(words[1])) {
    call.Kind = GitInvocationKind::Deleted;
    call.Path = hasMerged ? merged : words[0];
    call.OldFile = words[0];
  } else {
    call.Kind = GitInvocationKind::Difftool;
    call.Path = hasMerged ? merged : words[1];
    call.OldFile = words[0];
    call.NewFile = words[1];
  }
  return call;
}

}  // namespace

bool GitInvocation::IsAbsentFile(std::string_view path) { return path == "/dev/null" || EndsWithNulDevice(path); }

bool GitInvocation::IsAbsent(std::string_view file, std::string_view hex, std::string_view mode) {
  return IsAbsentFile(file) || (hex == "." && mode == ".");
}

std::optional<GitInvocation> GitInvocation::Parse(const std::vector<std::string>& words,
                                                  const Environment& environment) {
  const auto n = words.size();
  if (n == 0) {
    const auto get = [&](const char* name) -> std::string {
      if (!environment) return {};
      return environment(name).value_or(std::string());
    };
    const auto local = get("LOCAL");
    const auto remote = get("REMOTE");
    const auto merged = get("MERGED");
    // Both sides are required, MERGED is not. Without an environment function every lookup is
    // empty and ends here.
    if (local.empty() || remote.empty()) return std::nullopt;
    GitInvocation call;
    call.Kind = GitInvocationKind::Difftool;
    call.Path = merged.empty() ? remote : merged;
    call.OldFile = local;
    call.NewFile = remote;
    call.HasRepoPath = !merged.empty();
    return call;
  }
  if (n == 1) {
    GitInvocation call;
    call.Kind = GitInvocationKind::Unmerged;
    call.Path = words[0];
    call.HasRepoPath = true;
    return call;
  }
  if (n == 2 || n == 3) return ParseDifftoolWords(words);
  if (n < 7) return std::nullopt;

  // Word 0 is the path, words 1 to 3 are the old file, hash and mode, and 4 to 6 the same for the
  // new side. An eighth word, the new path, settles the kind before absence is tested.
  GitInvocation call;
  call.Path = words[0];
  call.HasRepoPath = true;
  if (n >= 8) {
    call.Kind = GitInvocationKind::Renamed;
    call.NewPath = words[7];
    call.OldFile = words[1];
    call.NewFile = words[4];
  } else if (IsAbsent(words[1], words[2], words[3])) {
    call.Kind = GitInvocationKind::Added;
    call.NewFile = words[4];
  } else if (IsAbsent(words[4], words[5], words[6])) {
    call.Kind = GitInvocationKind::Deleted;
    call.OldFile = words[1];
  } else {
    call.Kind = GitInvocationKind::Modified;
    call.OldFile = words[1];
    call.NewFile = words[4];
  }
  return call;
}

}  // namespace Ruvex::Cli
