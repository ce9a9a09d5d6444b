/*
 * Builds the label for an information mark, fixed at 18 by 18: the 14 pixel icon plus a margin of
 * 2 on either side.
 */
#include "RuvexGui/Views/InfoMark.h"

#include <QApplication>
#include <QLabel>

#include "RuvexGui/Styles/Icons.h"

namespace Ruvex::Gui::InfoMark {

QLabel* Make() {
  auto* mark = new QLabel;
  mark->setObjectName(QStringLiteral("InfoMark"));
  mark->setPixmap(Icons::Pixmap("IconInfo", Color, 14, qApp->devicePixelRatio()));
  mark->setContentsMargins(2, 2, 2, 2);
  mark->setFixedSize(18, 18);
  return mark;
}

}  // namespace Ruvex::Gui::InfoMark
