#pragma once
// The AI-integration window: six screens (home, the four confirmation pages
// and the result), each bound to the AiIntegrationViewModel that holds all of
// its state. The window gives the view model what needs a window (closing,
// the quit confirmation, a warning dialog), starts its refresh when it has
// opened, and commits a typed MCP path on Return or when the box loses focus.

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "RuvexGui/ViewModels/AiIntegrationViewModel.h"

class QFrame;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Ruvex::Gui {

class AiIntegrationWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 480;

  explicit AiIntegrationWindow(std::shared_ptr<AiIntegrationViewModel> viewModel, QWidget* owner = nullptr);
  ~AiIntegrationWindow() override;

  // How the main window opens it: a fresh view model over a fresh back end,
  // the main window's file picker and the clipboard; modal over `owner`,
  // returning when it closes. Nothing of it is kept for the next opening.
  static void ShowModal(QWidget* owner, decltype(AiIntegrationViewModel::PickFileAsync) pickFile);

  AiIntegrationViewModel& ViewModel() { return *vm_; }
  // The quit confirmation, modal over this window: true only for its confirm button.
  bool ConfirmQuitAsync();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Re-reads every bound property; `property` names the one that changed.
  void Sync(std::string_view property);
  void SyncSteps();
  void FitHeight();
  QWidget* BuildHome();
  QWidget* BuildDesktopPage(bool link);
  QWidget* BuildCodePage(bool link);
  QWidget* BuildResult();
  // Back on the left, the page's connect or disconnect button on the right.
  QLayout* Footer(bool link, RelayCommand& (AiIntegrationViewModel::*command)());
  QPushButton* Bind(QPushButton* button, RelayCommand& (AiIntegrationViewModel::*command)());

  struct Bound {
    std::function<void()> Update;
  };

  std::shared_ptr<AiIntegrationViewModel> vm_;
  std::size_t changedToken_ = 0;
  bool opened_ = false;
  QLineEdit* mcpPathBox_ = nullptr;
  QVBoxLayout* stepsLayout_ = nullptr;
  std::vector<QWidget*> screens_;
  std::vector<QPushButton*> defaultButtons_;  // by screen; null where there is none
  std::vector<Bound> bound_;
};

}  // namespace Ruvex::Gui
