#pragma once
// The modal prompt for the password of one protected workbook. Its data
// context is a PasswordDialogViewModel (the typed text is bound both ways);
// OK gives the typed password, Cancel, Escape and the title-bar close give
// none. Every character shows as U+25CF.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "RuvexGui/ViewModels/PasswordDialogViewModel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ruvex::Gui {

class PasswordDialogWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 380;

  explicit PasswordDialogWindow(QWidget* owner = nullptr);
  ~PasswordDialogWindow() override;

  void SetDataContext(std::shared_ptr<PasswordDialogViewModel> model);
  const std::shared_ptr<PasswordDialogViewModel>& DataContext() const { return model_; }
  // Set by OK; none after Cancel or close.
  const std::optional<std::string>& Result() const { return result_; }

  void OnOk();
  void OnCancel();

  // A new window over `owner` for (path, retry), shown modally.
  static std::optional<std::string> Prompt(QWidget* owner, const std::string& path, bool retry);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Unbind();

  QLabel* message_;
  QLineEdit* passwordBox_;
  QLabel* error_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::shared_ptr<PasswordDialogViewModel> model_;
  std::size_t subscription_ = 0;
  std::optional<std::string> result_;
};

}  // namespace Ruvex::Gui
