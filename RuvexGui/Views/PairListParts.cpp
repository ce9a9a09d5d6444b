/*
 * Builds the widgets that pairing windows assemble into a list. BuildListWindow lays out the frame
 * of the window once and hands back pointers to the parts that change later. FillHeaders then
 * fills the header host, and ShowStatus drives the status line. For a row, Cell or Slot makes each
 * side and Buttons the middle, and LayOutRow joins the three. Headers and rows both use a 64 pixel
 * middle column between two stretching ones, so a change to that width has to be made in
 * FillHeaders and Buttons together.
 */
#include "RuvexGui/Views/PairListParts.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/EditorChrome.h"
#include "RuvexGui/Views/MessageDialogWindow.h"

namespace Ruvex::Gui::PairListParts {

namespace {

// Makes the small icon-only button behind both the lock and the row buttons. `onClick` must hold a
// callable, since calling an empty std::function throws.
QPushButton* IconButton(std::string_view styleClass, std::string_view tipKey, std::string_view iconKey,
                        std::string_view brushKey, int iconSize, std::function<void()> onClick) {
  auto* button = new QPushButton;
  StyleClass::Add(button, styleClass);
  button->setToolTip(Tr(tipKey));
  button->setIcon(QIcon(Icons::Pixmap(iconKey, Brushes::Color(brushKey), iconSize, 2.0)));
  button->setIconSize(QSize(iconSize, iconSize));
  button->setFixedSize(22, 22);
  // Push buttons inside a QDialog are auto-default unless told otherwise, so Return could press
  // one of these instead of OK. Without focus they also stay out of the Tab order.
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::NoFocus);
  // The button is also the context object of the connection, so the callback is dropped when its
  // row is deleted.
  QObject::connect(button, &QPushButton::clicked, button, Guarded([onClick = std::move(onClick)] { onClick(); }));
  return button;
}

}  // namespace

// The returned pointers are borrowed: the widgets belong to the parent tree of `window` and die
// with it. Call it once per window, because a widget accepts only one layout.
ListWindowParts BuildListWindow(QDialog& window, bool keysBound) {
  ListWindowParts parts{};
  auto* root = new QVBoxLayout(&window);
  root->setContentsMargins(14, 14, 14, 14);
  root->setSpacing(0);

  parts.Description = new QLabel;
  StyleClass::Add(parts.Description, "desc");
  parts.Description->setWordWrap(true);
  parts.Description->setContentsMargins(0, 0, 0, 10);
  root->addWidget(parts.Description);

  parts.Headers = new QWidget;
  root->addWidget(parts.Headers);

  parts.List = new QScrollArea;
  parts.List->setObjectName(QStringLiteral("ListScroll"));
  parts.List->setFrameShape(QFrame::NoFrame);
  parts.List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  parts.List->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  parts.List->setWidgetResizable(true);
  auto* rows = new QWidget;
  rows->setObjectName(QStringLiteral("RowList"));
  // The card's ground shows through the list.
  parts.List->setStyleSheet(QStringLiteral("QScrollArea, QWidget#RowList { background: transparent; }"));
  parts.List->viewport()->setAutoFillBackground(false);
  parts.Rows = new QVBoxLayout(rows);
  parts.Rows->setContentsMargins(0, 0, 0, 0);
  parts.Rows->setSpacing(0);
  // The stretch takes the spare height, so a short list stays at the top instead of spreading out.
  parts.Rows->addStretch(1);
  parts.List->setWidget(rows);
  root->addWidget(EditorChrome::Card(parts.List, 6), 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 10, 0, 0);
  footer->setSpacing(8);
  parts.Status = new QLabel;
  parts.Status->setObjectName(QStringLiteral("StatusMessage"));
  parts.Status->setTextFormat(Qt::PlainText);
  parts.Status->setWordWrap(true);
  parts.Status->setStyleSheet(QStringLiteral("color: %1;").arg(Brushes::Color("DangerBrush").name()));
  // Hidden until ShowStatus gets a text that is not empty.
  parts.Status->setVisible(false);
  footer->addWidget(parts.Status, 1, Qt::AlignVCenter);
  // Takes the width while the status line is hidden, none while it shows.
  footer->addStretch(0);
  parts.Ok = DialogChrome::Button("Common.Ok", true, 0);
  parts.Cancel = DialogChrome::Button("Common.Cancel", false, 0);
  parts.Ok->setDefault(keysBound);
  for (QPushButton* button : {parts.Ok, parts.Cancel}) {
    button->setMinimumWidth(80);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    footer->addWidget(button);
  }
  root->addLayout(footer);
  return parts;
}

void FillHeaders(const HeaderFill& fill) {
  // The binding goes by position, not by name. The last four fields share one type, so reordering
  // them in HeaderFill would still compile but would show names as paths or mix up the sides.
  const auto& [host, visible, iconKey, iconBrushKey, nameA, pathA, nameB, pathB] = fill;
  auto* grid = new QGridLayout(&host);
  grid->setContentsMargins(4, 0, 4, 6);
  grid->setHorizontalSpacing(0);
  grid->setColumnStretch(0, 1);
  grid->setColumnMinimumWidth(1, 64);
  grid->setColumnStretch(2, 1);
  const auto text = [](const OptText& value) { return ToQString(value.value_or(std::string())); };
  grid->addWidget(EditorChrome::SideHeading(QStringLiteral("A"), iconKey, iconBrushKey, text(nameA), text(pathA)), 0,
                  0);
  grid->addWidget(EditorChrome::SideHeading(QStringLiteral("B"), iconKey, iconBrushKey, text(nameB), text(pathB)), 0,
                  2);
  host.setVisible(visible);
}

// No message and an empty message both hide the label, so a caller can clear the line with either.
void ShowStatus(QLabel& status, const OptText& message) {
  status.setText(ToQString(message.value_or(std::string())));
  status.setVisible(message && !message->empty());
}

QWidget* Cell(const CellLook& look) {
  auto* cell = new QFrame;
  StyleClass::Add(cell, "cell");
  StyleClass::Set(cell, "matched", look.Matched);
  StyleClass::Set(cell, "redundant", look.Redundant);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  QWidget* icon = EditorChrome::IconLabel(look.IconKey, look.IconBrushKey, 13);
  icon->setToolTip(look.Tip);
  layout->addWidget(icon, 0, Qt::AlignVCenter);
  auto* name = new QLabel(look.Name);
  name->setObjectName(QStringLiteral("ItemName"));
  name->setTextFormat(Qt::PlainText);
  // The width hint is ignored, so the name takes whatever space the icons leave. A long name is
  // cut off instead of widening the row, which matters because the list has no horizontal scroll
  // bar.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  name->setToolTip(look.Tip);
  layout->addWidget(name, 1, Qt::AlignVCenter);
  // A cell shows at most one of the two marks: a password that is still needed wins over one that
  // is ready, and with neither flag set the name runs to the edge.
  if (look.NeedsPassword) {
    QPushButton* lock = IconButton("lockBtn", "Pairing.NeedPassword", "IconLock", "WarnBrush", 12, look.OnLock);
    lock->setObjectName(QStringLiteral("LockButton"));
    layout->addWidget(lock, 0, Qt::AlignVCenter);
  } else if (look.PasswordReady) {
    QWidget* mark = EditorChrome::IconLabel("IconLockOpen", "BrandTextBrush", 12);
    mark->setObjectName(QStringLiteral("PasswordReadyMark"));
    mark->setToolTip(Tr("Pairing.PasswordReady"));
    mark->setFixedSize(22, 22);
    layout->addWidget(mark, 0, Qt::AlignVCenter);
  }
  return cell;
}

QWidget* Slot() {
  auto* slot = new QFrame;
  StyleClass::Add(slot, "cell");
  StyleClass::Add(slot, "slot");
  return slot;
}

QWidget* Buttons(bool matched, const std::vector<RowButton>& buttons) {
  auto* host = new QWidget;
  host->setFixedWidth(64);
  // The empty host keeps its fixed width, so the cells of one-sided rows line up with those of
  // matched rows.
  if (!matched) return host;
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addStretch(1);
  for (const RowButton& b : buttons) {
    QPushButton* button = IconButton("rowIcon", b.TipKey, b.IconKey, b.IconBrushKey, b.IconSize, b.OnClick);
    button->setObjectName(QString::fromLatin1(b.ObjectName));
    // Narrows the 22 pixel width set by IconButton. Three buttons take 3 x 18 plus two gaps of 4,
    // which is 62 of the 64 pixels; at 22 each they would need 74. The equal stretches at both
    // ends centre them.
    button->setFixedSize(18, 22);
    layout->addWidget(button, 0, Qt::AlignVCenter);
  }
  layout->addStretch(1);
  return host;
}

// `failure` must hold an exception, because rethrowing a null exception_ptr is undefined. The
// report is made first, so a failure that arrives after the window has closed is still recorded,
// just not shown.
void ReportFailure(QWidget* owner, bool closed, std::string_view key, const std::exception_ptr& failure,
                   std::string_view tag) {
  UseCase::Telemetry::ErrorReporting::ReportCaught(failure, tag);
  if (closed) return;
  std::string message;
  try {
    // Rethrowing is the way to reach the text inside an exception_ptr. Anything not derived from
    // std::exception leaves the message empty, and the dialog still opens.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  MessageDialogWindow::Show(owner, ToQString(Localization::Loc::Format(key, message)));
}

// The outer columns share what the middle leaves: in a 400 pixel row with a 64 pixel middle, each
// cell gets 168. The row becomes the parent of all three widgets.
void LayOutRow(QWidget& row, QWidget* cellA, QWidget* middle, QWidget* cellB) {
  auto* grid = new QGridLayout(&row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(cellA, 0, 0);
  grid->addWidget(middle, 0, 1);
  grid->addWidget(cellB, 0, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
}

}  // namespace Ruvex::Gui::PairListParts
