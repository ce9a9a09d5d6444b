#pragma once
// The modal yes/no question of every window. Yes is the default button
// (Return), No the cancel button (Escape); closing the window by its title
// bar answers No, so a question is never taken as consent by accident.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace Ruvex::Gui {

class ConfirmDialogWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 400;

  explicit ConfirmDialogWindow(QWidget* owner = nullptr);

  // The text of "MessageText".
  void SetMessage(const QString& message);
  // True only after Yes.
  bool Answer() const { return answer_; }

  void OnYes();
  void OnNo();

  static bool Ask(QWidget* owner, const QString& message);

  void done(int result) override;

 private:
  QLabel* message_;
  QPushButton* yes_;
  QPushButton* no_;
  bool answer_ = false;
};

}  // namespace Ruvex::Gui
