/*
 * Builds small parentless widgets for the editor windows: an icon label, a side heading and a
 * bordered card. SideHeading lines up a badge, an icon made by IconLabel and a name that takes the
 * remaining width, while Card wraps a widget that is already built. The caller puts the result
 * into a layout or gives it a parent, which then owns it.
 */
#include "RuvexGui/Views/EditorChrome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"

namespace Ruvex::Gui::EditorChrome {

QWidget* IconLabel(std::string_view iconKey, std::string_view brushKey, int size) {
  auto* icon = new QLabel;
  // The pixmap is drawn for the label's device pixel ratio, while the label itself stays `size`
  // logical pixels wide and high.
  icon->setPixmap(Icons::Pixmap(iconKey, Brushes::Color(brushKey), size, icon->devicePixelRatioF()));
  icon->setFixedSize(size, size);
  return icon;
}

QWidget* SideHeading(const QString& letter, std::string_view iconKey, std::string_view iconBrushKey,
                     const QString& name, const QString& tip) {
  auto* heading = new QWidget;
  auto* row = new QHBoxLayout(heading);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* badge = new QFrame;
  StyleClass::Add(badge, "badge");
  badge->setFixedSize(22, 22);
  auto* badgeLayout = new QHBoxLayout(badge);
  badgeLayout->setContentsMargins(0, 0, 0, 0);
  auto* badgeText = new QLabel(letter);
  badgeText->setStyleSheet(QStringLiteral("font-size: 12px;"));
  badgeLayout->addWidget(badgeText);
  row->addWidget(badge, 0, Qt::AlignVCenter);
  row->addWidget(IconLabel(iconKey, iconBrushKey, 15), 0, Qt::AlignVCenter);
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("SideName") + letter);
  // Plain text keeps a name that contains angle brackets from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  // Ignored width: a long name is cut rather than widening the window.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setText(name);
  label->setToolTip(tip.isEmpty() ? name : tip);
  row->addWidget(label, 1, Qt::AlignVCenter);
  return heading;
}

QFrame* Card(QWidget* content, int padding) {
  auto* card = new QFrame;
  StyleClass::Add(card, "card");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->addWidget(content);
  return card;
}

}  // namespace Ruvex::Gui::EditorChrome
