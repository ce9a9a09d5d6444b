#pragma once
// The outcome of an update check. When a release-notes link is set, the
// "what's new" button (the default button) closes the notice and then opens
// the link; Close (Escape) only closes. Gives no result.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "RuvexGui/ViewModels/UpdateNoticeContent.h"

class QLabel;
class QPushButton;

namespace Ruvex::Gui {

class UpdateNoticeWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int Width = 420;
  using Opener = std::function<void(const std::string& link)>;

  explicit UpdateNoticeWindow(QWidget* owner = nullptr);

  // The text of "MessageText".
  void SetMessage(const QString& message);
  // The button "WhatsNewButton" shows only with a non-empty link.
  void SetWhatsNew(std::optional<std::string> url, Opener opener);

  void OnOpenWhatsNew();
  void OnClose();

  static void Show(QWidget* owner, const UpdateNoticeContent& content, Opener opener);

 private:
  QLabel* message_;
  QPushButton* whatsNew_;
  QPushButton* close_;
  std::optional<std::string> whatsNewUrl_;
  Opener whatsNewOpener_;
};

}  // namespace Ruvex::Gui
