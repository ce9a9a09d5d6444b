#pragma once
// A tool tip whose content is a BulletText, so that lines beginning with
// "- " show as bullet items. Qt's own tool tips take plain or rich text only:
// the target's tool-tip event opens this popup at the pointer instead, and it
// closes when the pointer leaves the target, on a click or a key, or after
// the time a tool tip stays.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>

class QFrame;
class QWidget;

namespace Ruvex::Gui {

class BulletText;

class BulletToolTip : public QObject {
  Q_OBJECT
 public:
  static constexpr int MaxWidth = 320;

  // The tip lives as long as `target`.
  static BulletToolTip* Attach(QWidget* target, std::string text);

  // The popup while it is shown, else null.
  QFrame* Popup() const;
  BulletText* Content() const { return content_; }
  void Hide();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BulletToolTip(QWidget* target, std::string text);
  void ShowAt(const QPoint& globalPosition);

  QWidget* target_;
  std::string text_;
  QPointer<QFrame> popup_;
  BulletText* content_ = nullptr;
  QTimer hideTimer_;
};

}  // namespace Ruvex::Gui
