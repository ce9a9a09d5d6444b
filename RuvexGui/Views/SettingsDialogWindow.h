#pragma once
// The advanced settings: language, update checks, error reports, the looks
// of the highlighted copies, the settings file and its reset. Every control
// is bound to the main view model and each change applies (and is saved) at
// once; there is no OK or Cancel, only Close.

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace Ruvex::Gui {

class MainViewModel;

class SettingsDialogWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 374;

  SettingsDialogWindow(MainViewModel& vm, QWidget* owner = nullptr);
  ~SettingsDialogWindow() override;

  // Modal over `owner` until closed.
  static void ShowModal(MainViewModel& vm, QWidget* owner);

 private:
  void Sync();

  MainViewModel& vm_;
  std::size_t token_ = 0;
  QComboBox* language_ = nullptr;
  QCheckBox* checkUpdates_ = nullptr;
  QCheckBox* sendError_ = nullptr;
  QCheckBox* tidy_ = nullptr;
  QCheckBox* arrange_ = nullptr;
  QCheckBox* legend_ = nullptr;
};

}  // namespace Ruvex::Gui
