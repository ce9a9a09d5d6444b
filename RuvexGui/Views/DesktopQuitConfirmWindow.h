#pragma once
// Asks before a procedure quits the running Claude Desktop, since quitting
// closes its open conversations. Only the confirm button answers yes: Cancel,
// Escape and the title bar all answer no.

#include <QDialog>

class QPushButton;

namespace Ruvex::Gui {

class DesktopQuitConfirmWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 420;

  explicit DesktopQuitConfirmWindow(QWidget* owner = nullptr);

  bool Answer() const { return answer_; }
  void OnOk();
  void OnCancel();
  void done(int result) override;

  // Shows the dialog modally over `owner` and gives the answer.
  static bool Ask(QWidget* owner);

 private:
  QPushButton* cancel_;
  QPushButton* ok_;
  bool answer_ = false;
};

}  // namespace Ruvex::Gui
