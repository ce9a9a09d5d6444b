#pragma once
// Parts shared by the editor windows: the heading of one side (a badge with
// the side's letter, an icon and a name cut with an ellipsis), and the
// bordered card panel around a list or grid.

#include <QString>
#include <string_view>

class QFrame;
class QWidget;

namespace Ruvex::Gui::EditorChrome {

// `name` is plain text; `tip` is shown on the name (empty: the name itself).
QWidget* SideHeading(const QString& letter, std::string_view iconKey, std::string_view iconBrushKey,
                     const QString& name, const QString& tip = {});
QFrame* Card(QWidget* content, int padding);
// An icon of `size` pixels in a label.
QWidget* IconLabel(std::string_view iconKey, std::string_view brushKey, int size);

}  // namespace Ruvex::Gui::EditorChrome
