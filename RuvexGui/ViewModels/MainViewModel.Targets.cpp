#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"
#include "RuvexGui/ViewModels/MainViewModel.Renewing.h"

namespace Ruvex::Gui {

using Localization::Loc;
using UseCase::SourceStamp;
using UseCase::Telemetry::ErrorReporting;

namespace {

bool SameByPathRule(std::string_view a, std::string_view b) {
  return Core::Common::PathIdentity::Comparer().Equals(a, b);
}

bool IsExistingFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string MainViewModel::NormalizeTypedPath(std::optional<std::string_view> text) {
  // Unicode white space: a path pasted from Japanese text may carry U+3000.
  std::string_view trimmed = Core::Text::Trim(text.value_or(std::string_view{}));
  if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
    trimmed = Core::Text::Trim(trimmed.substr(1, trimmed.size() - 2));
  return std::string(trimmed);
}

std::shared_ptr<FilePasswordPort> MainViewModel::Passwords() {
  if (!passwords_)
    passwords_ = std::make_shared<FilePasswordPort>(
        FilePasswordPort::Params{.Passwords = passwordMap_,
                                 .Prompt = [this](const std::string& path, bool retry) -> OptText {
                                   if (!PromptPasswordAsync || IsClosed()) return std::nullopt;
                                   return PromptPasswordAsync(path, retry);
                                 },
                                 .Cancellation = closing_.Token()});
  return passwords_;
}

// --- per-slot state -----------------------------------------------------------

void MainViewModel::SetFilePath(TargetSlot slot, const OptText& path) {
  auto& state = Slot(slot);
  const std::string name = "FilePath" + std::string(Suffix(slot));
  if (!SetProperty(state.Path, path, name)) return;
  SetPathText(slot, path.value_or(""), std::nullopt);
  ReevaluateCommands(true, slot != TargetSlot::O);
}

void MainViewModel::SetPathText(TargetSlot slot, std::string text, OptText error) {
  auto& state = Slot(slot);
  const std::string suffix(Suffix(slot));
  SetProperty(state.PathText, std::move(text), "PathText" + suffix);
  if (SetProperty(state.PathError, std::move(error), "PathError" + suffix)) RaiseChanged("HasPathError" + suffix);
}

void MainViewModel::SetSelectedSheet(TargetSlot slot, const OptText& name) {
  auto& state = Slot(slot);
  if (!SetProperty(state.SelectedSheet, name, "SelectedSheet" + std::string(Suffix(slot)))) return;
  if (slot != TargetSlot::O) sheetAdjustments_ = {};
  ReevaluateCommands(true, slot != TargetSlot::O);
}

void MainViewModel::SetTargetPath(TargetSlot slot, const OptText& path) {
  if (path != PathOf(slot)) sourceRereadPending_ = false;
  SetFilePath(slot, path);
}

void MainViewModel::StoreSheetInfos(TargetSlot slot, const SheetInfos& infos, const SourceStamp& stamp) {
  Slot(slot).Infos = infos;
  Slot(slot).Stamp = stamp;
}

std::optional<Core::Model::SheetKind> MainViewModel::SelectedSheetKind(TargetSlot slot) const {
  const auto& state = Slot(slot);
  if (!state.SelectedSheet) return std::nullopt;
  for (const auto& info : state.Infos)
    if (info.Name == *state.SelectedSheet) return info.Kind;
  return std::nullopt;
}

void MainViewModel::SetSheets(TargetSlot slot, const OptText& path, const SheetInfos& infos, const SourceStamp& stamp) {
  auto& state = Slot(slot);
  if (slot != TargetSlot::O) {
    const bool same = path && state.Path ? SameByPathRule(*path, *state.Path) : path == state.Path;
    if (!same) sheetAdjustments_ = {};
  }
  std::vector<std::string> names;
  OptText selection;
  for (const auto& info : infos) {
    names.push_back(info.Name);
    if (!selection && info.Kind == Core::Model::SheetKind::Worksheet) selection = info.Name;
  }
  if (!selection && !names.empty()) selection = names.front();
  SetProperty(state.SheetNames, std::move(names), "SheetNames" + std::string(Suffix(slot)));
  StoreSheetInfos(slot, infos, stamp);
  SetTargetPath(slot, path);
  SetSelectedSheet(slot, selection);
}

void MainViewModel::ClearTarget(TargetSlot slot, bool pathOnly) {
  if (pathOnly)
    SetTargetPath(slot, std::nullopt);
  else
    SetSheets(slot, std::nullopt, {}, SourceStamp::Missing());
}

std::pair<MainViewModel::SheetInfos, SourceStamp> MainViewModel::ReadSheetInfosStamped(const std::string& path) const {
  auto stamp = SourceStamp::Capture(path);
  auto infos = Excel::ExcelReader::ReadSheetInfos(path, passwordMap_->Find(path));
  return {std::move(infos), std::move(stamp)};
}

void MainViewModel::RefreshSheetList(TargetSlot slot, const SheetInfos& infos, const SourceStamp& stamp) {
  auto& state = Slot(slot);
  std::vector<std::string> names;
  for (const auto& info : infos) names.push_back(info.Name);
  if (names != state.SheetNames) {
    const auto old = state.SelectedSheet;
    OptText selection;
    if (old && std::find(names.begin(), names.end(), *old) != names.end())
      selection = old;
    else if (!names.empty())
      selection = names.front();
    SetProperty(state.SheetNames, std::move(names), "SheetNames" + std::string(Suffix(slot)));
    SetSelectedSheet(slot, selection);
  }
  StoreSheetInfos(slot, infos, stamp);
}

// --- browsing, dropping, typing -------------------------------------------------

void MainViewModel::BrowseAsync(TargetSlot slot) {
  try {
    if (FolderModeWide()) {
      if (!PickFolderAsync) return;
      if (const auto path = PickFolderAsync(PathOf(slot))) SetTargetPath(slot, *path);
      return;
    }
    if (!PickExcelFileAsync) return;
    if (const auto path = PickExcelFileAsync(PathOf(slot))) SetFileTargetAsync(slot, *path, false);
  } catch (const std::exception& failure) {
    if (IsClosed()) return;
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.PickTarget");
    ShowError(Loc::Format("Vm.PickError", failure.what()));
  }
}

void MainViewModel::DropTargetsAsync(TargetSlot slot, const std::vector<std::string>& paths) {
  if (isBusy_) return;
  std::vector<TargetSlot> order{slot};
  for (const auto other : VisibleSlots())
    if (other != slot) order.push_back(other);
  std::vector<std::string> kept;
  for (const auto& path : paths) {
    if (kept.size() >= order.size()) break;
    const bool fits = FolderModeWide() ? IsExistingFolder(path)
                                       : IsExistingFile(path) && UseCase::ExcelFileTypes::HasExcelExtension(path);
    if (fits) kept.push_back(path);
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (FolderModeWide())
      SetTargetPath(order[i], kept[i]);
    else
      SetFileTargetAsync(order[i], kept[i], false);
  }
}

void MainViewModel::CommitPathAsync(TargetSlot slot) {
  if (isBusy_ || committingSlots_.contains(slot)) return;
  committingSlots_.insert(slot);
  struct Release {
    std::set<TargetSlot>& Slots;
    TargetSlot Slot;
    ~Release() { Slots.erase(Slot); }
  } release{committingSlots_, slot};
  CommitPathCoreAsync(slot);
}

void MainViewModel::CommitPathCoreAsync(TargetSlot slot) {
  const std::string typed = PathTextOf(slot);
  const std::string text = NormalizeTypedPath(typed);
  const std::string current = PathOf(slot).value_or("");
  if (SameByPathRule(text, current)) {
    SetPathText(slot, current, std::nullopt);
    return;
  }
  const bool folder = FolderModeWide();
  if (text.empty()) {
    ClearTarget(slot, folder);
    SetPathText(slot, "", std::nullopt);
    return;
  }
  const char* error = nullptr;
  if (!std::filesystem::path(text).is_absolute())
    error = "Main.PathError.Relative";
  else if (folder && !IsExistingFolder(text))
    error = "Main.PathError.FolderNotFound";
  else if (!folder && !IsExistingFile(text))
    error = "Main.PathError.FileNotFound";
  else if (!folder && !UseCase::ExcelFileTypes::HasExcelExtension(text))
    error = "Main.PathError.NotExcel";
  if (error != nullptr) {
    ClearTarget(slot, folder);
    SetPathText(slot, typed, Loc::Get(error));
    return;
  }
  const std::string full = Core::Common::FullPath(text);
  if (folder)
    SetTargetPath(slot, full);
  else
    SetFileTargetAsync(slot, full, true);
}

// Once the main window has closed, a failure of the password check or of the
// read is no longer told or reported.
void MainViewModel::SetFileTargetAsync(TargetSlot slot, const std::string& path, bool typed) {
  const IdleAtEnd idle{*this};
  bool confirmed = false;
  try {
    confirmed = Passwords()->EnsurePasswordAsync(path);
  } catch (...) {
    if (IsClosed()) return;
    throw;
  }
  if (IsClosed()) return;
  if (!confirmed) {
    RejectUnconfirmedPasswordAsync(slot, typed);
    return;
  }
  SetIsBusy(true);
  try {
    const auto [infos, stamp] = ReadRenewingPasswordAsync([this, path] { return ReadSheetInfosStamped(path); });
    SetSheets(slot, path, infos, stamp);
  } catch (const Excel::WrongWorkbookPasswordException&) {
    RejectUnconfirmedPasswordAsync(slot, typed);
  } catch (const Core::Common::OperationCancelled&) {
    // The window closed while the list was read.
  } catch (const Excel::UnsupportedWorkbookFormatException& unsupported) {
    ShowError(unsupported.what());
    SetSheets(slot, std::nullopt, {}, SourceStamp::Missing());
  } catch (const std::exception& failure) {
    if (IsClosed()) return;
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.ReadSheets");
    ShowError(Loc::Format("Vm.ReadError", failure.what()));
    SetSheets(slot, std::nullopt, {}, SourceStamp::Missing());
  }
}

void MainViewModel::RejectUnconfirmedPasswordAsync(TargetSlot slot, bool clear) {
  if (clear) {
    SetSheets(slot, std::nullopt, {}, SourceStamp::Missing());
    SetPathText(slot, "", std::nullopt);
  }
  ShowError(Loc::Get("Vm.PasswordUnconfirmed"));
}

// --- keeping sheet lists current -------------------------------------------------

bool MainViewModel::EnsureSheetListsFreshAsync() {
  bool reread = false;
  for (const auto slot : VisibleSlots()) {
    const auto path = PathOf(slot);
    if (!path || Slot(slot).Stamp.IsCurrent(*path)) continue;
    std::pair<SheetInfos, SourceStamp> read;
    try {
      read = ReadRenewingPasswordAsync([this, p = *path] { return ReadSheetInfosStamped(p); });
    } catch (const Core::Common::OperationCancelled&) {
      return false;
    } catch (const Excel::UnsupportedWorkbookFormatException& unsupported) {
      ShowError(unsupported.what());
      return false;
    } catch (const std::exception& failure) {
      if (IsClosed()) return false;
      const auto caught = std::current_exception();
      if (UseCase::Telemetry::FailureClassifier::IsUserSide(caught))
        ErrorReporting::WriteLocal(caught, "Gui.RereadSheets");
      else
        ErrorReporting::Report(caught, "Gui.RereadSheets");
      ShowError(Loc::Format("Vm.ReadError", failure.what()));
      return false;
    }
    reread = true;
    const auto old = SelectedSheetOf(slot);
    RefreshSheetList(slot, read.first, read.second);
    if (old && SelectedSheetOf(slot) != old) {
      sourceRereadPending_ = true;
      ShowWarning(Loc::Format("Vm.SelectedSheetGoneWarning", *old));
      return false;
    }
  }
  if (reread) sourceRereadPending_ = true;
  return true;
}

bool MainViewModel::EnsureSheetListsFreshWhileBusy() {
  SetIsBusy(true);
  const IdleAtEnd idle{*this};
  return EnsureSheetListsFreshAsync();
}

// --- passwords and notices ---------------------------------------------------------

void MainViewModel::ForgetRejectedPasswords(const std::vector<std::string>& paths) {
  for (const auto& path : paths) passwordMap_->Remove(path);
}

bool MainViewModel::UsesEncryptedSource(const std::vector<std::string>& remembered,
                                        const std::vector<OptText>& sources) {
  const auto comparer = Core::Common::PathIdentity::Comparer();
  std::vector<std::string> roots;
  for (const auto& source : sources) {
    if (!source) continue;
    std::string root = Core::Common::FullPath(*source);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    roots.push_back(std::move(root));
  }
  for (const auto& path : remembered) {
    const std::string full = Core::Common::FullPath(path);
    for (const auto& root : roots) {
      if (comparer.Equals(full, root)) return true;
      if (full.size() > root.size() + 1 && full[root.size()] == '/' &&
          comparer.Equals(std::string_view(full).substr(0, root.size()), root))
        return true;
    }
  }
  return false;
}

void MainViewModel::ShowDecryptedWarningIfNeeded(const std::vector<OptText>& sources) {
  if (UsesEncryptedSource(passwordMap_->Keys(), sources)) ShowWarning(Loc::Get("Vm.DecryptedWarning"));
}

void MainViewModel::NotifySourceRefreshAsync(bool reread, bool editsLost) {
  if (reread) sourceRereadPending_ = true;
  if (editsLost) ShowWarning(Loc::Get("Vm.SourceEditsLostWarning"));
}

void MainViewModel::LogSourceRereadIfAny() {
  if (!sourceRereadPending_) return;
  sourceRereadPending_ = false;
  AppendLog({.Text = Loc::Get("Vm.SourceRereadLog")});
}

}  // namespace Ruvex::Gui
