#pragma once
// The dialog in which the user sets weights, pins and loners for one sheet
// pair on two sheet grids (A left, B right). Its result is the adjustments
// built from the editor's state on OK, or nothing on Cancel and on the
// title-bar close; the caller keeps its previous adjustments then.

#include <QDialog>
#include <memory>
#include <optional>

#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"

class QLabel;
class QPushButton;

namespace Ruvex::Gui {

class SheetGridControl;

class SheetAdjustWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 980;
  static constexpr int Height = 640;

  // A null model is an argument error naming "vm".
  explicit SheetAdjustWindow(std::shared_ptr<SheetAdjustEditViewModel> vm, QWidget* owner = nullptr);
  ~SheetAdjustWindow() override;

  const std::shared_ptr<SheetAdjustEditViewModel>& DataContext() const { return vm_; }
  // Present only after OK.
  const std::optional<Core::Comparison::SheetPairAdjustments>& Result() const { return result_; }

  void OnAdjustRejected(const QString& text);
  void OnReset();
  void OnOk();
  void OnCancel();

  // Shows the window modally over `owner` and returns its result.
  static std::optional<Core::Comparison::SheetPairAdjustments> Edit(std::shared_ptr<SheetAdjustEditViewModel> vm,
                                                                    QWidget* owner);

 private:
  void InitializeComponent();

  std::shared_ptr<SheetAdjustEditViewModel> vm_;
  std::size_t subscription_ = 0;
  SheetGridControl* gridA_ = nullptr;
  SheetGridControl* gridB_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::optional<Core::Comparison::SheetPairAdjustments> result_;
};

}  // namespace Ruvex::Gui
