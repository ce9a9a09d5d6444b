#pragma once
// Helpers of the window tests: show a window for real and wait until the X
// server has it on screen, take its picture from the screen (saved under the
// build folder for people to look at), and read colours off the picture.

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Gui::Testing {

// Shows the window and waits until it is exposed and painted.
void ShowForReal(QWidget& window);
// The window's pixels as the X server has them; saved as <name>.png in the screenshot folder.
QImage Screenshot(QWidget& window, std::string_view name);
// The area of `child` inside the picture of `window`.
QRect AreaOf(const QWidget& window, const QWidget& child);
// The first push button of the window showing `text`, or null.
QPushButton* ButtonNamed(QWidget& window, const QString& text);
// Runs `act` on the next modal window that opens over `outer` (polled from
// the event loop, so it also runs while `outer`'s handler waits in a nested
// loop). The timer dies with `outer`.
void OnNextModal(QWidget& outer, std::function<void(QWidget& modal)> act);
// Drag events as the toolkit delivers them: an enter, which makes `target`
// the drag's target, then a move; true when the move accepts a drop with
// `action`. SendDrop then drops there.
bool SendDragOver(QWidget& target, const QMimeData& data, QPoint at, Qt::DropAction action);
void SendDrop(QWidget& target, const QMimeData& data, QPoint at, Qt::DropAction action);
// How many pixels of `area` are within `tolerance` of `color` in each channel.
int CountNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 6);
// How many pixels of `area` are darker than `level` (text and marks on a light ground).
int CountDark(const QImage& image, const QRect& area, int level = 110);
// Saves a picture taken otherwise (QWidget::grab) beside the screenshots.
void SavePicture(const QImage& image, std::string_view name);

// Every shown text of the window whose label or button is smaller than its
// size hint (a wrapped label: shorter than its text needs at its width, or
// narrower than its longest word), described as "class 'text' hint > size".
std::vector<std::string> ClippedTexts(QWidget& window);
// The title the X server shows for the window (_NET_WM_NAME), as Qt made it.
QString ServerTitle(const QWidget& window);

// The application in one display language for the life of the object: the
// text table, the font fallbacks and Qt's own translations; English again
// afterwards. Windows built meanwhile speak the language.
class ScopedLook {
 public:
  explicit ScopedLook(std::string_view language);
  ~ScopedLook();
  ScopedLook(const ScopedLook&) = delete;
  ScopedLook& operator=(const ScopedLook&) = delete;
};

}  // namespace Ruvex::Gui::Testing
