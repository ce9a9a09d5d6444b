#pragma once
// The first-use "Getting started" dialog: the display language, the licence
// agreement to read and tick, and the error-report choice. Accept (enabled
// only while the agreement is ticked) gives the choices; Decline, Escape and
// the title-bar close give none, and the application then quits.

#include <QDialog>
#include <memory>
#include <optional>

#include "RuvexGui/ViewModels/ConsentDialogViewModel.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace Ruvex::Gui {

class ConsentDialogWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ConsentDialogWindow(QWidget* owner = nullptr);
  ~ConsentDialogWindow() override;

  void SetDataContext(std::shared_ptr<ConsentDialogViewModel> model);
  const std::shared_ptr<ConsentDialogViewModel>& DataContext() const { return model_; }
  const std::optional<ConsentResult>& Result() const { return result_; }

  void OnAccept();
  void OnDecline();

  // A new window with EulaText::Load and the current text language, shown modally.
  static std::optional<ConsentResult> Ask(QWidget* owner);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Unbind();
  void Refresh();

  QComboBox* language_;
  QPlainTextEdit* eula_;
  QCheckBox* agree_;
  QCheckBox* sendTelemetry_;
  QPushButton* accept_;
  QPushButton* decline_;
  std::shared_ptr<ConsentDialogViewModel> model_;
  std::size_t subscription_ = 0;
  std::optional<ConsentResult> result_;
  bool placed_ = false;
};

}  // namespace Ruvex::Gui
