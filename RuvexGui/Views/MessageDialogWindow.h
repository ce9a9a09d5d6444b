#pragma once
// The modal message of every window: an error (the default title) or a
// warning (a title the caller gives). Its one OK button answers both Return
// and Escape. It gives no result.

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;

namespace Ruvex::Gui {

class MessageDialogWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 400;

  explicit MessageDialogWindow(QWidget* owner = nullptr);

  // The text of "MessageText".
  void SetMessage(const QString& message);
  // Replaces the default title "Window.Error".
  void SetTitle(const QString& title);

  void OnOk();

  static void Show(QWidget* owner, const QString& message, const std::optional<QString>& title = std::nullopt);

 private:
  QLabel* message_;
  QPushButton* ok_;
};

}  // namespace Ruvex::Gui
