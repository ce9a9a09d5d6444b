#pragma once
// What every dialog of the application shares: the title from the text table,
// the window ground, font size 12, the application icon, a close button
// only, and buttons whose Return and Escape roles are fixed (the confirming
// button is the default button, Escape rejects) rather than following focus.

#include <QIcon>
#include <QPushButton>
#include <string_view>

class QDialog;
class QFrame;
class QLayout;

namespace Ruvex::Gui::DialogChrome {

void Apply(QDialog& dialog, std::string_view titleKey);
// A button of `width`, or as wide as its text needs when that is more (0:
// always as its text needs); `primary` makes it the default button in the
// "primary" style.
QPushButton* Button(std::string_view textKey, bool primary, int width = 80);
// A row that pushes its buttons to the right edge.
QLayout* RightAlignedRow(std::initializer_list<QWidget*> buttons, int spacing = 8);
// Fixed width; the height follows the content (wrapped text grows it).
void FitHeightToContent(QDialog& dialog, int width);
QIcon ApplicationIcon();
// A line 1 wide in the hairline brush, across (horizontal) or down.
QFrame* Hairline(Qt::Orientation orientation = Qt::Horizontal);

}  // namespace Ruvex::Gui::DialogChrome
