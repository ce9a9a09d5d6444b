#include "ruvex/GitCommand.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/TwoWayCliText.h"

namespace Ruvex::Cli {

using Localization::Loc;

namespace {

std::optional<std::string> ProcessEnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IsGitSideFolder(const std::optional<std::string>& path) {
  std::error_code error;
  return path && std::filesystem::is_directory(*path, error);
}

std::vector<std::string> SplitGitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// The relative path from `root` to `path`, components compared ignoring case;
// `path` itself when the two share no root.
std::string RelativeIgnoringCase(const std::string& path, const std::string& root) {
  const bool absolutePath = path.starts_with("/"), absoluteRoot = root.starts_with("/");
  if (absolutePath != absoluteRoot) return path;
  const auto target = SplitGitPath(path), base = SplitGitPath(root);
  std::size_t common = 0;
  while (common < target.size() && common < base.size() &&
         Core::Text::EqualsOrdinalIgnoreCase(target[common], base[common]))
    ++common;
  if (common == 0 && absolutePath && !base.empty()) return path;
  std::string rel;
  for (std::size_t i = common; i < base.size(); ++i) rel += rel.empty() ? ".." : "/..";
  for (std::size_t i = common; i < target.size(); ++i) {
    if (!rel.empty()) rel += '/';
    rel += target[i];
  }
  return rel.empty() ? "." : rel;
}

}  // namespace

std::string GitCommand::RootRelative(const std::string& path, const std::string& rootA, const std::string& rootB) {
  for (const auto* root : {&rootA, &rootB}) {
    const auto rel = RelativeIgnoringCase(path, *root);
    if (rel.starts_with("/") || rel == ".." || rel.starts_with("../")) continue;
    const std::string sep = root->find('\\') != std::string::npos ? "\\" : "/";
    if (rel == ".") return "." + sep;
    std::string shown = "." + sep;
    for (const char c : rel) shown += (c == '/' || c == '\\') ? sep : std::string(1, c);
    return shown;
  }
  return path;
}

std::tuple<std::string, std::string, Core::Comparison::TwoWayNaming> GitCommand::Names(const GitInvocation& call) {
  using Core::Comparison::TwoWayNaming;
  if (call.Kind == GitInvocationKind::Renamed) {
    const auto newPath = call.NewPath.value_or(std::string());
    const auto naming = call.Path == newPath                     ? TwoWayNaming::Same
                        : FileName(call.Path) == FileName(newPath) ? TwoWayNaming::PathDiffers
                                                                   : TwoWayNaming::NameDiffers;
    return {call.Path, newPath, naming};
  }
  if (call.Kind == GitInvocationKind::Difftool) {
    const auto nameA = call.HasRepoPath ? call.Path : FileName(call.OldFile.value_or(std::string()));
    auto nameB = call.NewFile.value_or(std::string());
    if (nameB.starts_with("/")) nameB = FileName(nameB);
    const auto naming = FileName(nameA) == FileName(nameB) ? TwoWayNaming::Same : TwoWayNaming::NameDiffers;
    return {nameA, nameB, naming};
  }
  return {call.Path, call.Path, TwoWayNaming::Same};
}

std::string GitCommand::FileName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string GitCommand::RepoPath(const GitInvocation& call) { return call.HasRepoPath ? call.Path : FileName(call.Path); }

int GitCommand::Run(const CliArgs& args, const CliContext& context) {
  const auto call = GitInvocation::Parse(args.Positional, &ProcessEnvironmentValue);
  if (!call) return CliArgs::Fail(context.Err(), Loc::Get("Cli.Git.BadArgs")), 2;
  auto& out = context.Out();
  switch (call->Kind) {
    case GitInvocationKind::Added:
      out << UseCase::TwoWayCliText::RenderGitOneSide(std::nullopt, RepoPath(*call));
      return 0;
    case GitInvocationKind::Deleted:
      out << UseCase::TwoWayCliText::RenderGitOneSide(RepoPath(*call), std::nullopt);
      return 0;
    case GitInvocationKind::Unmerged:
      out << UseCase::TwoWayCliText::RenderGitUnmerged(call->Path);
      return 0;
    default:
      break;
  }
  if (IsGitSideFolder(call->OldFile) != IsGitSideFolder(call->NewFile)) {
    context.Err() << Loc::Get("Cli.Error.MixedTargets") << '\n';
    return 2;
  }
  return 0;
}

}  // namespace Ruvex::Cli
