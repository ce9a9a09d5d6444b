#pragma once
// The model behind the folder tree pairing editor: one level of a prepared
// tree comparison (its node), shown as the subfolder rows and then the file
// rows. It keeps no pairing of its own: every connect and unpair replaces one
// of the node's pairing lists at once, and the rows are rebuilt from the node.
// Undo on Cancel is the opener's, by a snapshot of the node taken before.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RuvexGui/Services/FilePasswordPort.h"
#include "RuvexGui/ViewModels/FileEditFetch.h"
#include "RuvexGui/ViewModels/TreeItemRowVm.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::UseCase {
class TreeComparisonContext;
class FileSheetEdit;
}  // namespace Ruvex::UseCase

namespace Ruvex::Gui {

class TreeEditViewModel : public ViewModelBase {
 public:
  using OptText = std::optional<std::string>;

  // A null node is an argument error naming "node". The node must outlive the model.
  TreeEditViewModel(UseCase::TreeComparisonContext* node, std::shared_ptr<FilePasswordPort> passwords,
                    bool considerRowGaps, bool considerColumnGaps, std::optional<bool> compareByFormula);

  UseCase::TreeComparisonContext& Node() const noexcept { return *node_; }
  const std::vector<TreeItemRowVm>& Rows() const noexcept { return rows_; }
  const OptText& StatusMessage() const noexcept { return statusMessage_; }
  void SetStatusMessage(OptText message) { SetProperty(statusMessage_, std::move(message), Properties::StatusMessage); }
  const std::shared_ptr<FilePasswordPort>& Passwords() const noexcept { return passwords_; }
  bool ConsiderRowGaps() const noexcept { return considerRowGaps_; }
  bool ConsiderColumnGaps() const noexcept { return considerColumnGaps_; }
  bool CompareByFormula() const;
  const std::string& HeaderPathA() const;
  const std::string& HeaderPathB() const;
  OptText HeaderNameA() const;
  OptText HeaderNameB() const;

  // Argument errors of Pairings pass on; nothing changes then.
  void Connect(bool isFolder, int aIndex, int bIndex);
  void Unpair(const TreeItemRowVm* row);
  // The next level of a matched folder row (kept by the node); null otherwise.
  UseCase::TreeComparisonContext* SubdirChildFor(const TreeItemRowVm* row);

  // The file pair's edit in two steps, only the reading on a worker.
  FileEditFetch BeginFileEdit(const TreeItemRowVm* row) const;
  std::shared_ptr<UseCase::FileSheetEdit> FinishFileEdit(FileEditFetch& fetch) const;
  std::shared_ptr<UseCase::FileSheetEdit> FileEditFor(const TreeItemRowVm* row) const;

  void SetPassword(const TreeItemRowVm* row);
  bool CanSetPassword() const noexcept { return !settingPassword_; }
  bool RenewPasswordAsync(const std::string& path);
  void Rebuild();

 private:
  UseCase::TreeComparisonContext* node_;
  std::shared_ptr<FilePasswordPort> passwords_;
  bool considerRowGaps_;
  bool considerColumnGaps_;
  std::optional<bool> compareByFormula_;
  std::vector<TreeItemRowVm> rows_;
  OptText statusMessage_;
  bool settingPassword_ = false;
};

}  // namespace Ruvex::Gui
