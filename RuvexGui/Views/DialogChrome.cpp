/*
 * Gives dialogs a common frame, font and buttons, and sizes them to their content. A dialog calls
 * Apply first, fills its layout, and calls FitHeightToContent last if its size is to be fixed.
 */
#include "RuvexGui/Views/DialogChrome.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>

#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/StyleClass.h"

namespace Ruvex::Gui::DialogChrome {

void Apply(QDialog& dialog, std::string_view titleKey) {
  dialog.setWindowTitle(Tr(titleKey));
  dialog.setWindowIcon(ApplicationIcon());
  // Replaces all earlier flags; a dialog that wants more must add them afterwards.
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setModal(true);
  QFont font = dialog.font();
  font.setPixelSize(12);
  dialog.setFont(font);
}

QPushButton* Button(std::string_view textKey, bool primary, int width) {
  auto* button = new QPushButton(Tr(textKey));
  // Focus must not move the Return key to another button.
  button->setAutoDefault(false);
  if (primary) {
    button->setDefault(true);
    StyleClass::Add(button, "primary");
  }
  // As wide as asked, wider only where a language's text needs more: a
  // button's text is never cut.
  if (width > 0) {
    button->setMinimumWidth(width);
    // Fixed holds the button at the larger of its size hint and the minimum: at width 80, a hint
    // of 62 gives 80 and a hint of 130 gives 130.
    button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
  }
  return button;
}

QLayout* RightAlignedRow(std::initializer_list<QWidget*> buttons, int spacing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  row->addStretch(1);
  for (QWidget* button : buttons) row->addWidget(button);
  return row;
}

void FitHeightToContent(QDialog& dialog, int width) {
  // The dialog must already have its layout, which is used here without a null check.
  QLayout* layout = dialog.layout();
  // Brings the layout up to date before it is measured.
  layout->activate();
  const int height =
      layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
  dialog.setFixedSize(width, height);
}

QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/Assets/ruvex.svg")); }

QFrame* Hairline(Qt::Orientation orientation) {
  auto* line = new QFrame;
  if (orientation == Qt::Horizontal)
    line->setFixedHeight(1);
  else
    line->setFixedWidth(1);
  line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(Brushes::HexText("HairlineBrush")));
  return line;
}

}  // namespace Ruvex::Gui::DialogChrome
