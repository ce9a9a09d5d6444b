#include "ruvex/CompareCommand.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Localization/Loc.h"
#include "ruvex/CliApp.h"

namespace Ruvex::Cli {

using Localization::Loc;

namespace {

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsExistingFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool HasWorkbookExtension(const std::string& path) {
  const auto extension = Core::Text::ToLowerInvariant(std::filesystem::path(path).extension().string());
  for (const char* known : {".xlsx", ".xlsm", ".xls", ".xltx", ".xltm", ".xlt"})
    if (extension == known) return true;
  return false;
}

std::string ThreeWayUnavailableText() {
  const auto language = Loc::Language();
  if (language == "en") return "This version of ruvex cannot compare three targets (3-way); specify two targets (A and B).";
  if (language == "zh") return "此版本的 ruvex 无法比较三个对象(3-way)；请指定两个比较对象(A 和 B)。";
  return "このバージョンの ruvex では 3 つの対象(3-way)は比較できません。比較する対象を 2 つ(A と B)指定してください。";
}

}  // namespace

bool CompareCommand::ReportMissingTargets(std::ostream& err, const std::vector<std::string>& targets) {
  bool wrote = false;
  for (const auto& target : targets) {
    if (IsExistingFile(target) || IsExistingFolder(target)) continue;
    err << Loc::Format("Cli.Error.TargetNotFound", target) << '\n';
    wrote = true;
  }
  return wrote;
}

bool CompareCommand::ReportNonExcelFiles(std::ostream& err, const std::vector<std::string>& targets) {
  bool wrote = false;
  for (const auto& target : targets) {
    if (HasWorkbookExtension(target)) continue;
    err << Loc::Format("Cli.Error.NotExcelFile", target) << '\n';
    wrote = true;
  }
  return wrote;
}

int CompareCommand::Exit(const CliArgs& args, const Core::Comparison::TwoWayMark& mark) {
  return args.ExitCode && mark.Any() ? 1 : 0;
}

int CompareCommand::RunThreeWay(const CliArgs&, const CliContext& context) {
  CliArgs::Fail(context.Err(), ThreeWayUnavailableText());
  return 2;
}

int CompareCommand::Run(const CliArgs& args, const CliContext& context) {
  auto& err = context.Err();
  const auto count = args.Positional.size();
  if (count == 3 && args.BasePath) return CliArgs::Fail(err, Loc::Get("Cli.Error.BaseWithThreeTargets")), 2;
  if (args.BasePath && count != 2) return CliArgs::Fail(err, Loc::Get("Cli.Error.BaseNeedsTwoTargets")), 2;
  if (count != 2 && count != 3) return CliArgs::Fail(err, Loc::Get("Cli.Error.NeedTwoTargets")), 2;
  if (args.IsThreeWay()) return RunThreeWay(args, context);

  const auto& a = args.Positional[0];
  const auto& b = args.Positional[1];
  if (ReportMissingTargets(err, {a, b})) return 2;
  const bool files = IsExistingFile(a) && IsExistingFile(b);
  const bool folders = IsExistingFolder(a) && IsExistingFolder(b);
  if (files) {
    if (ReportNonExcelFiles(err, {a, b})) return 2;
    if (args.Recursive) return CliArgs::Fail(err, Loc::Get("Cli.Error.RecursiveNeedsFolders")), 2;
  } else if (!folders) {
    err << Loc::Get("Cli.Error.MixedTargets") << '\n';
    return 2;
  }
  if (!CliApp::PrepareOutputOption(args.OutputDir, err)) return 2;
  err << Loc::Format("Cli.Error.Generic", "comparing is not available in this build") << '\n';
  return 2;
}

}  // namespace Ruvex::Cli
