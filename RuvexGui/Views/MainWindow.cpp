/*
 * Builds the main comparison window and keeps it in step with a view model. The constructor
 * creates the widgets without one; SetDataContext then fills the view model's dialog callbacks,
 * restores the window's size, subscribes to changes and shows the current state. Control handlers
 * pass the user's input to the view model, and its change notices come back through
 * OnPropertyChanged, which mostly rewrites the controls in SyncState. Rows that come and go resize
 * the window through KeepConsoleHeight. Geometry saves are queued on the event loop, and
 * savingSuppressed_ holds them back during restore, shutdown and close.
 */
#include "RuvexGui/Views/MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"
#include "RuvexGui/App/DialogOwner.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Controls/CollapsibleHeightGrid.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/ShellOpen.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/ViewModels/TreeEditViewModel.h"
#include "RuvexGui/ViewModels/UpdateNoticeContent.h"
#include "RuvexGui/Views/AiIntegrationWindow.h"
#include "RuvexGui/Views/ConfirmDialogWindow.h"
#include "RuvexGui/Views/ConsentDialogWindow.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/InfoMark.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PairingEditWindow.h"
#include "RuvexGui/Views/PasswordDialogWindow.h"
#include "RuvexGui/Views/SettingsDialogWindow.h"
#include "RuvexGui/Views/SheetAdjustWindow.h"
#include "RuvexGui/Views/TreeEditWindow.h"
#include "RuvexGui/Views/UpdateNoticeWindow.h"

namespace Ruvex::Gui {

namespace {

// The order is that of the rows on screen, with O on top. It is not the order of the enum's
// numbers, which BuildTargetRow uses as an index into the letters A, B, O.
constexpr std::array<TargetSlot, 3> Slots{TargetSlot::O, TargetSlot::A, TargetSlot::B};

// The looks that only this window uses.
QString LocalStyles() {
  // The multi-argument arg() below fills %1 to %6 in one pass, in the order of its arguments, so a
  // new colour needs both a new number and a new argument at the matching place. The ~= selectors
  // match one word of the styleClass property, so a widget can carry several classes at once.
  return QStringLiteral(
             "QPushButton[styleClass~=\"iconGhost\"] { min-width: 36px; max-width: 36px; min-height: 36px; "
             "max-height: 36px; border-radius: 8px; padding: 0px; }"
             "QPushButton[styleClass~=\"helpLink\"] { background: transparent; border: none; padding: 4px; "
             "min-width: 0px; min-height: 0px; }"
             "QPushButton[styleClass~=\"helpLink\"]:hover { background: transparent; }"
             "QPushButton[styleClass~=\"brandGhost\"] { border-color: #B7CFC0; color: %2; }"
             "QPushButton[styleClass~=\"brandGhost\"]:disabled { border-color: %5; color: %6; }"
             "QPlainTextEdit[styleClass~=\"console\"] { background: transparent; border: none; "
             "font-family: \"Consolas\", monospace; }"
             "QFrame#ResultArea { background: %3; border: 1px solid %4; border-radius: 10px; }"
             "QFrame#BadgeO { background-color: #103D25; }"
             "QFrame#SettingsPane { padding: 16px 12px; }"
             "QFrame#GripHandle { background-color: %1; border-radius: 2px; }"
             // At the narrowest window the work-folder column has 103 pixels:
             // its buttons keep their text whole with little padding.
             "QWidget#WorkFolderColumn QPushButton { padding-left: 3px; padding-right: 3px; }")
      .arg(Brushes::HexText("FieldBorderBrush"), Brushes::HexText("BrandTextBrush"),
           Brushes::HexText("ConsoleGroundBrush"), Brushes::HexText("CardBorderBrush"),
           Brushes::HexText("CardBorderBrush"), Brushes::HexText("InkDisabledBrush"));
}

// The edit-pairing mark: two upright bars, each with a round knob, the left one higher.
constexpr std::string_view EditPairingPath =
    "M7.35,3 H8.65 V21 H7.35 Z M4.9,9.5 A3.1,3.1 0 1 0 11.1,9.5 A3.1,3.1 0 1 0 4.9,9.5 Z M15.35,3 H16.65 V21 "
    "H15.35 Z M12.9,14.5 A3.1,3.1 0 1 0 19.1,14.5 A3.1,3.1 0 1 0 12.9,14.5 Z";

// An icon that fades to 35 % while its button is disabled.
QIcon GhostIcon(std::string_view pathData, const QColor& color, int size) {
  // The pixmaps are drawn at the screen's ratio, so that the icon stays sharp on a scaled display.
  const qreal ratio = qApp->devicePixelRatio();
  QIcon icon(Icons::PixmapOfPath(pathData, color, size, ratio));
  QColor faded = color;
  faded.setAlphaF(0.35);
  // A pixmap of its own for the disabled state keeps the brand colour, just fainter. Without it Qt
  // would derive a greyed picture from the normal one.
  icon.addPixmap(Icons::PixmapOfPath(pathData, faded, size, ratio), QIcon::Disabled);
  return icon;
}

// The three-way guide's mark: a grey circle with a white, bold "?".
QIcon HelpMark() {
  const qreal ratio = qApp->devicePixelRatio();
  // The pixmap has real pixels, 24 by 24 at a ratio of 1.5. Once the ratio is set on it, the
  // painter works in logical units, so the drawing below can use 16 by 16 at any scale.
  QPixmap pixmap(qRound(16 * ratio), qRound(16 * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(InfoMark::Color);
  painter.drawEllipse(QRectF(0, 0, 16, 16));
  QFont font = QApplication::font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The text's box is one unit less high than the circle, which lifts the centred sign by half a
  // unit.
  painter.drawText(QRectF(0, 0, 16, 15), Qt::AlignCenter, QStringLiteral("?"));
  // The painter has to let go of the pixmap before the icon takes its copy.
  painter.end();
  return QIcon(pixmap);
}

// The settings toggle's mark, turned a quarter clockwise: "》" then points
// down (the pane opens below), "《" up.
QPixmap RotatedMark(const QString& text, const QFont& font, const QColor& color) {
  const QFontMetrics metrics(font);
  const QSize size = metrics.size(Qt::TextSingleLine, text);
  const qreal ratio = qApp->devicePixelRatio();
  // Width and height change places because the text is turned: a text of 20 by 12 needs a pixmap
  // 12 wide and 20 high.
  QPixmap pixmap(qRound(size.height() * ratio), qRound(size.width() * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(color);
  // The painter turns about its origin, and a quarter turn alone would put the text left of the
  // pixmap. Moving right by the text's height first brings it back: a text point (x, y) lands at
  // (height - y, x), so with 20 by 12 the corner (0, 0) goes to (12, 0) and (20, 12) to (0, 20).
  // The two calls can't be swapped.
  painter.translate(size.height(), 0);
  painter.rotate(90);
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
  painter.end();
  return pixmap;
}

// Finds the folder in which a picker opens. An existing folder is used as it is, a path to a file
// or to something missing gives its parent if that exists, and an absent or empty path or a
// missing parent gives nothing, which leaves the choice to the dialog.
std::optional<std::string> StartFolder(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  const QFileInfo info(ToQString(*path));
  if (info.isDir()) return path;
  // QFileInfo::path() takes the text before the last slash. For a missing folder "C:/data/old/"
  // that would be the missing folder itself, so closing slashes are cut first and the result is
  // "C:/data". The size check keeps a lone "/" whole.
  QString trimmed = ToQString(*path);
  while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
  const QFileInfo parent(QFileInfo(trimmed).path());
  if (parent.isDir()) return ToStdString(parent.absoluteFilePath());
  return std::nullopt;
}

// Makes one choice of a segmented switch. The group, which is exclusive by default, unchecks the
// former choice when another is checked, so one click makes two buttons emit toggled. The button
// has no parent until Groove lays it out.
QRadioButton* Segment(const QString& text, QButtonGroup* group) {
  auto* button = new QRadioButton(text);
  StyleClass::Add(button, "segment");
  // As wide as its text wants, never squeezed over its neighbour.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Focus (and its ring) by the keyboard only, not by a click.
  button->setFocusPolicy(Qt::TabFocus);
  group->addButton(button);
  return button;
}

// The groove's padding of 3 comes from its style class.
QFrame* Groove(std::initializer_list<QWidget*> items) {
  // The items stand from left to right in the order given, and the layout makes the groove their
  // parent, so they are destroyed with it.
  auto* groove = new QFrame;
  StyleClass::Add(groove, "segmentGroove");
  groove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(groove);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (auto* item : items) row->addWidget(item);
  return groove;
}

QCheckBox* Check(std::string_view key) { return new QCheckBox(Tr(key)); }

}  // namespace

// The whole window is built before a view model is known. The handlers connected in Build
// therefore test vm_ first, and the window shows its initial state until SetDataContext is called.
MainWindow::MainWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowIcon(DialogChrome::ApplicationIcon());
  setStyleSheet(LocalStyles());
  Build();
  resize(InitialWidth, InitialHeight);
  setMinimumWidth(MinimumWidth);
}

// The subscription's callback holds a pointer to this window, so it must be withdrawn before the
// window goes. The view model has to be alive at this point, or be detached earlier with
// SetDataContext(nullptr).
MainWindow::~MainWindow() {
  if (vm_ != nullptr) vm_->Unsubscribe(token_);
}

// --- building ------------------------------------------------------------------

void MainWindow::Build() {
  // The result row is the one item with a stretch, so extra height goes to the console and the
  // other rows keep theirs. The bottom margin is 0 because the settings pane or the spacer below
  // it forms the lower edge.
  auto* root = new QVBoxLayout(this);
  root->setObjectName(QStringLiteral("RootGrid"));
  root->setContentsMargins(14, 14, 14, 0);
  root->setSpacing(0);
  root->addWidget(BuildHeader());
  root->addSpacing(10);
  root->addWidget(BuildTargets());
  root->addSpacing(5);
  root->addWidget(BuildResultRow(), 1);
  root->addWidget(BuildGripRow());
  root->addWidget(BuildSettingsPane());
  // The spacer takes the place of the settings pane while that is hidden. The two are shown in
  // turn, so each change of one must come with the opposite change of the other.
  bottomSpacer_ = new QWidget;
  bottomSpacer_->setObjectName(QStringLiteral("BottomSpacer"));
  bottomSpacer_->setFixedHeight(6);
  root->addWidget(bottomSpacer_);
  settingsPane_->setVisible(false);
}

QWidget* MainWindow::BuildHeader() {
  auto* header = new QWidget;
  auto* columns = new QHBoxLayout(header);
  columns->setContentsMargins(0, 0, 0, 0);
  // header_ holds just the left part of the header. SyncState disables it while the view model is
  // busy, which covers the mode switches and the help button. The website button sits in the outer
  // row and so stays enabled during a run.
  header_ = new QWidget;
  auto* left = new QHBoxLayout(header_);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(14);
  auto* modes = new QButtonGroup(this);
  const std::array<std::string_view, 4> keys{"Main.Mode.Book", "Main.Mode.Sheet", "Main.Mode.Folder", "Main.Mode.Tree"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    modeButtons_[i] = Segment(Tr(keys[i]), modes);
    // The object name comes from the last part of the text key: "Main.Mode.Book" gives
    // "BookModeButton". The length is passed along because a string_view need not end in a null
    // character.
    modeButtons_[i]->setObjectName(QString::fromLatin1(keys[i].data(), keys[i].size()).section('.', 2) +
                                   QStringLiteral("ModeButton"));
  }
  auto* modeGroove = Groove({modeButtons_[0], modeButtons_[1], modeButtons_[2], modeButtons_[3]});
  modeGroove->setObjectName(QStringLiteral("ModeGroove"));
  left->addWidget(modeGroove);
  auto* ways = new QButtonGroup(this);
  twoWay_ = Segment(QStringLiteral("2-way"), ways);
  twoWay_->setObjectName(QStringLiteral("TwoWayButton"));
  threeWay_ = Segment(QStringLiteral("3-way"), ways);
  threeWay_->setObjectName(QStringLiteral("ThreeWayButton"));
  auto* wayGroove = Groove({twoWay_, threeWay_});
  wayGroove->setObjectName(QStringLiteral("WayGroove"));
  left->addWidget(wayGroove);
  auto* help = new QPushButton;
  help->setObjectName(QStringLiteral("ThreeWayHelpButton"));
  StyleClass::Add(help, "helpLink");
  help->setIcon(HelpMark());
  help->setIconSize(QSize(16, 16));
  help->setAccessibleName(Tr("Main.ThreeWayHelp.Name"));
  // The negative spacing draws the help mark closer to the 2-way and 3-way switch than the 14 that
  // separates the two grooves.
  left->addSpacing(-10);
  left->addWidget(help);
  left->addStretch(1);
  columns->addWidget(header_, 1);
  auto* website = new QPushButton(QStringLiteral("website"));
  website->setObjectName(QStringLiteral("WebsiteButton"));
  StyleClass::Add(website, "link");
  columns->addWidget(website);

  // The setters stand in the same order as the text keys above, since button i is joined to setter
  // i. A new mode has to be added at the same place in both lists, in the call of Groove and in
  // the states read by SyncState.
  const std::array<void (MainViewModel::*)(bool), 4> setters{
      &MainViewModel::SetIsBookMode, &MainViewModel::SetIsSheetMode, &MainViewModel::SetIsFolderMode,
      &MainViewModel::SetIsTreeMode};
  for (std::size_t i = 0; i < setters.size(); ++i)
    connect(modeButtons_[i], &QRadioButton::toggled, this, Guarded([this, setter = setters[i]](bool on) {
              if (vm_ != nullptr) (vm_->*setter)(on);
            }));
  // Both buttons of the pair report each change, one with true and the other with false, so a
  // switch by the user reaches the view model as two calls.
  connect(twoWay_, &QRadioButton::toggled, this, Guarded([this](bool on) {
            if (vm_ != nullptr) vm_->SetIsTwoWaySelected(on);
          }));
  connect(threeWay_, &QRadioButton::toggled, this, Guarded([this](bool on) {
            if (vm_ != nullptr) vm_->SetIsThreeWaySelected(on);
          }));
  connect(help, &QPushButton::clicked, this, Guarded([this] {
            if (vm_ != nullptr) vm_->OpenThreeWayHelpCommand().Execute();
          }));
  connect(website, &QPushButton::clicked, this, Guarded([this] {
            if (vm_ != nullptr) vm_->OpenWebsiteCommand().Execute();
          }));
  return header;
}

// Builds the badge, path box, browse button and sheet list of one slot and returns pointers to the
// parts that are needed later. The frame has no parent until BuildTargets places it in the card.
// The handlers capture the slot and look the state up in the view model when they run.
MainWindow::TargetRow MainWindow::BuildTargetRow(TargetSlot slot) {
  // The letter is found by the enum's number, so this order must follow the numbers of TargetSlot.
  // The letter also ends the object names, as in "PathBoxA".
  static constexpr std::array<const char*, 3> Letters{"A", "B", "O"};
  const QString letter = QString::fromLatin1(Letters[static_cast<int>(slot)]);
  TargetRow row;
  row.Row = new QFrame;
  row.Row->setObjectName(QStringLiteral("TargetRow") + letter);
  // Both calls are needed for dropping files: the first makes Qt send drag events to the frame,
  // the second lets eventFilter answer them.
  row.Row->setAcceptDrops(true);
  row.Row->installEventFilter(this);
  auto* grid = new QGridLayout(row.Row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  auto* badge = new QFrame;
  badge->setObjectName(QStringLiteral("Badge") + letter);
  StyleClass::Add(badge, "badge");
  auto* badgeLayout = new QVBoxLayout(badge);
  badgeLayout->setContentsMargins(0, 0, 0, 0);
  badgeLayout->addWidget(new QLabel(letter));
  grid->addWidget(badge, 0, 0, Qt::AlignTop);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(5);
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(6);
  row.PathBox = new QLineEdit;
  row.PathBox->setObjectName(QStringLiteral("PathBox") + letter);
  StyleClass::Add(row.PathBox, "path");
  // eventFilter watches the box for Enter and for the loss of focus, the two moments at which a
  // typed path is committed.
  row.PathBox->installEventFilter(this);
  pathRow->addWidget(row.PathBox, 1);
  row.Browse = new QPushButton(QStringLiteral("…"));
  row.Browse->setObjectName(QStringLiteral("Browse") + letter);
  row.Browse->setMinimumWidth(30);
  row.Browse->setToolTip(Tr("Main.Browse.Tip"));
  row.Browse->setAccessibleName(Tr("Main.Browse.Tip"));
  pathRow->addWidget(row.Browse);
  stack->addLayout(pathRow);
  row.Sheets = new QComboBox;
  row.Sheets->setObjectName(QStringLiteral("SheetList") + letter);
  StyleClass::Add(row.Sheets, "fixedHeight");
  row.Sheets->setPlaceholderText(Tr("Main.SheetName"));
  stack->addWidget(row.Sheets);
  grid->addLayout(stack, 0, 1);
  grid->setColumnStretch(1, 1);

  // textEdited reports the user's typing but not setText, so the text written by SyncState does
  // not come back through here. The error already held for the slot is handed on with the new
  // text, because this step does not check the path.
  connect(row.PathBox, &QLineEdit::textEdited, this, Guarded([this, slot](const QString& text) {
            if (vm_ != nullptr) vm_->SetPathText(slot, ToStdString(text), vm_->PathErrorOf(slot));
          }));
  connect(row.Browse, &QPushButton::clicked, this, Guarded([this, slot] {
            if (vm_ != nullptr) vm_->BrowseCommand(slot).Execute();
          }));
  connect(row.Sheets, &QComboBox::currentIndexChanged, this, Guarded([this, slot](int index) {
            // A combo box reports -1 when it has no current item. That has to be dropped here,
            // since as an unsigned index it would lie far beyond the list and at() would throw.
            // Other indexes fit the view model's names because SyncState fills the list from them
            // in the same order.
            if (vm_ == nullptr || index < 0) return;
            vm_->SetSelectedSheet(slot, vm_->SheetNamesOf(slot).at(static_cast<std::size_t>(index)));
          }));
  return row;
}

QWidget* MainWindow::BuildTargets() {
  auto* targets = new QWidget;
  auto* columns = new QHBoxLayout(targets);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(10);
  card_ = new QFrame;
  StyleClass::Add(card_, "card");
  auto* rows = new QVBoxLayout(card_);
  // The card's padding comes from its style class.
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // The rows are built first, since the layout below needs their frames. The order on screen comes
  // from the addWidget calls, not from this loop.
  for (const auto slot : Slots) Row(slot) = BuildTargetRow(slot);
  // The gap of 10 above and below the line lies inside the separator. The card's layout has no
  // spacing of its own, so hiding this widget together with row O leaves no empty strip behind.
  separatorO_ = new QFrame;
  separatorO_->setObjectName(QStringLiteral("SeparatorO"));
  auto* separatorOLayout = new QVBoxLayout(separatorO_);
  separatorOLayout->setContentsMargins(0, 10, 0, 10);
  separatorOLayout->addWidget(DialogChrome::Hairline());
  auto* separator = new QWidget;
  auto* separatorLayout = new QVBoxLayout(separator);
  separatorLayout->setContentsMargins(0, 10, 0, 10);
  separatorLayout->addWidget(DialogChrome::Hairline());
  rows->addWidget(Row(TargetSlot::O).Row);
  rows->addWidget(separatorO_);
  rows->addWidget(Row(TargetSlot::A).Row);
  rows->addWidget(separator);
  rows->addWidget(Row(TargetSlot::B).Row);
  Row(TargetSlot::O).Row->setVisible(false);
  separatorO_->setVisible(false);
  columns->addWidget(card_, 1);

  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("ActionColumn"));
  actions->setFixedWidth(108);
  auto* actionRows = new QVBoxLayout(actions);
  actionRows->setContentsMargins(0, 0, 0, 0);
  actionRows->setSpacing(8);
  editPairing_ = new QPushButton;
  editPairing_->setObjectName(QStringLiteral("EditPairingButton"));
  StyleClass::Add(editPairing_, "iconGhost");
  editPairing_->setIcon(GhostIcon(EditPairingPath, Brushes::Color("BrandBrush"), 18));
  editPairing_->setIconSize(QSize(18, 18));
  editPairing_->setToolTip(Tr("Main.EditPairing.Tip"));
  editPairing_->setAccessibleName(Tr("Main.EditPairing.Tip"));
  actionRows->addWidget(editPairing_, 0, Qt::AlignLeft);
  execute_ = new QPushButton(Tr("Main.Execute"));
  execute_->setObjectName(QStringLiteral("ExecuteButton"));
  StyleClass::Add(execute_, "primary");
  StyleClass::Add(execute_, "execute");
  // With the stretch given below, the button fills the height left under the pairing button, so it
  // grows when row O makes the card higher.
  execute_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  actionRows->addWidget(execute_, 1);
  columns->addWidget(actions);

  // A command counts as running until its body returns: the buttons are
  // brought up to date once more after it.
  connect(editPairing_, &QPushButton::clicked, this, Guarded([this] {
            if (vm_ == nullptr) return;
            vm_->EditPairingCommand().Execute();
            SyncState();
          }));
  connect(execute_, &QPushButton::clicked, this, Guarded([this] {
            if (vm_ == nullptr) return;
            vm_->ExecuteCommand().Execute();
            SyncState();
          }));
  return targets;
}

QWidget* MainWindow::BuildResultRow() {
  resultRow_ = new CollapsibleHeightGrid;
  resultRow_->setObjectName(QStringLiteral("ResultRow"));
  resultArea_ = new QFrame;
  resultArea_->setObjectName(QStringLiteral("ResultArea"));
  resultArea_->setMinimumHeight(0);
  auto* areaLayout = new QVBoxLayout(resultArea_);
  areaLayout->setContentsMargins(6, 4, 6, 4);
  resultBox_ = new QPlainTextEdit;
  resultBox_->setObjectName(QStringLiteral("ResultBox"));
  StyleClass::Add(resultBox_, "console");
  resultBox_->setReadOnly(true);
  resultBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
  resultBox_->setMinimumHeight(0);
  resultBox_->setPlaceholderText(Tr("Main.Result.Watermark"));
  areaLayout->addWidget(resultBox_);
  auto* areaHolder = new QWidget;
  auto* holderLayout = new QVBoxLayout(areaHolder);
  // The empty strip of 8 above the console is where the progress bar lies. The bar is 4 high and
  // shares the grid cell, aligned to its top, so it can appear and vanish without moving the text.
  holderLayout->setContentsMargins(0, 8, 0, 0);
  holderLayout->addWidget(resultArea_);
  resultRow_->Grid()->addWidget(areaHolder, 0, 0);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setFixedHeight(4);
  progress_->setTextVisible(false);
  // The bar counts in thousandths: a progress value of 0.25 is shown as 250.
  progress_->setRange(0, 1000);
  progress_->setVisible(false);
  resultRow_->Grid()->addWidget(progress_, 0, 0, Qt::AlignTop);
  return resultRow_;
}

QWidget* MainWindow::BuildGripRow() {
  auto* row = new QWidget;
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  grip_ = new QFrame;
  grip_->setObjectName(QStringLiteral("Grip"));
  grip_->setFixedHeight(12);
  grip_->setCursor(Qt::SizeVerCursor);
  grip_->setToolTip(Tr("Main.Grip.Tip"));
  // The grip has no drag handling of its own; eventFilter turns the mouse events on it into a new
  // window height.
  grip_->installEventFilter(this);
  auto* handle = new QFrame;
  handle->setObjectName(QStringLiteral("GripHandle"));
  handle->setFixedSize(48, 4);
  // Without this the little bar would take the mouse events itself, and a drag begun on it would
  // miss the event filter, which is installed on the grip.
  handle->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* gripLayout = new QHBoxLayout(grip_);
  gripLayout->setContentsMargins(0, 0, 0, 0);
  gripLayout->addWidget(handle, 0, Qt::AlignCenter);
  layout->addWidget(grip_, 0, 0);
  settingsToggle_ = new QToolButton;
  settingsToggle_->setObjectName(QStringLiteral("SettingsToggle"));
  settingsToggle_->setCheckable(true);
  settingsToggle_->setToolTip(Tr("Main.SettingsToggle.Tip"));
  settingsToggle_->setAccessibleName(Tr("Main.SettingsToggle.Tip"));
  // The text is set but not shown. SyncState compares it with the wanted mark to learn whether the
  // icon, a turned picture of that text, must be drawn again.
  settingsToggle_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  settingsToggle_->setStyleSheet(QStringLiteral("QToolButton { font-size: 10px; padding: 1px 7px; }"));
  // Above the grip, in a transparent frame that keeps it off the row's edges.
  auto* toggleFrame = new QWidget;
  auto* toggleLayout = new QHBoxLayout(toggleFrame);
  toggleLayout->setContentsMargins(7, 4, 7, 3);
  toggleLayout->addWidget(settingsToggle_);
  layout->addWidget(toggleFrame, 0, 0, Qt::AlignRight | Qt::AlignBottom);
  toggleFrame->raise();
  // A click just tells the view model. The pane itself opens or closes when the notice for
  // "ShowSettings" arrives in OnPropertyChanged.
  connect(settingsToggle_, &QToolButton::toggled, this, Guarded([this](bool on) {
            if (vm_ != nullptr) vm_->SetShowSettings(on);
          }));
  return row;
}

QWidget* MainWindow::BuildSettingsPane() {
  settingsPane_ = new QFrame;
  settingsPane_->setObjectName(QStringLiteral("SettingsPane"));
  StyleClass::Add(settingsPane_, "card");
  auto* outer = new QVBoxLayout(settingsPane_);
  // Padded 12 and 16 by its own style (#SettingsPane).
  outer->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QHBoxLayout;
  // The gaps around the dividers are the spacings below, nothing more.
  grid->setSpacing(0);
  outer->addLayout(grid);

  auto heading = [](std::string_view key) {
    auto* label = new QLabel(Tr(key));
    StyleClass::Add(label, "shead");
    return label;
  };
  const auto divider = [] { return DialogChrome::Hairline(Qt::Vertical); };

  auto* compare = new QWidget;
  compare->setMinimumWidth(211);
  auto* c0 = new QVBoxLayout(compare);
  c0->setContentsMargins(0, 0, 0, 0);
  c0->setSpacing(4);
  c0->addWidget(heading("Settings.Section.Compare"));
  rowGaps_ = Check("Settings.ConsiderRowGaps");
  columnGaps_ = Check("Settings.ConsiderColGaps");
  detectMoves_ = Check("Settings.DetectMoves");
  fuzzy_ = Check("Settings.Fuzzy");
  fuzzy_->setToolTip(Tr("Settings.Fuzzy.Tip"));
  c0->addWidget(rowGaps_);
  c0->addWidget(columnGaps_);
  auto* moves = new QHBoxLayout;
  // The indent sets this box below the gap options. It can be disabled on its own as well:
  // SyncState follows the view model's CanDetectMoves.
  moves->addSpacing(24);
  moves->addWidget(detectMoves_);
  c0->addLayout(moves);
  c0->addWidget(fuzzy_);
  auto* values = new QButtonGroup(this);
  byValue_ = new QRadioButton(Tr("Settings.CompareValue"));
  byFormula_ = new QRadioButton(Tr("Settings.CompareFormula"));
  values->addButton(byValue_);
  values->addButton(byFormula_);
  auto* valueRow = new QHBoxLayout;
  valueRow->setSpacing(16);
  valueRow->addWidget(byValue_);
  valueRow->addWidget(byFormula_);
  valueRow->addStretch(1);
  c0->addLayout(valueRow);
  extras_ = Check("Settings.CompareExtras");
  extras_->setObjectName(QStringLiteral("CompareExtrasBox"));
  auto* extrasRow = new QHBoxLayout;
  extrasRow->setSpacing(1);
  extrasRow->addWidget(extras_);
  auto* extrasInfo = InfoMark::Make();
  extrasInfo->setObjectName(QStringLiteral("CompareExtrasInfo"));
  extrasInfo->setToolTip(Tr("Settings.CompareExtras.Tip"));
  extrasRow->addWidget(extrasInfo, 0, Qt::AlignVCenter);
  extrasRow->addStretch(1);
  c0->addLayout(extrasRow);
  c0->addStretch(1);

  auto* run = new QWidget;
  run->setMinimumWidth(199);
  auto* c2 = new QVBoxLayout(run);
  c2->setContentsMargins(0, 0, 0, 0);
  c2->setSpacing(4);
  c2->addWidget(heading("Settings.Section.Run"));
  auto* accuracyGroup = new QButtonGroup(this);
  speed_ = new QRadioButton(Tr("Settings.Accuracy.Speed"));
  accuracy_ = new QRadioButton(Tr("Settings.Accuracy.Accuracy"));
  accuracyGroup->addButton(speed_);
  accuracyGroup->addButton(accuracy_);
  auto* accuracyRow = new QHBoxLayout;
  accuracyRow->setSpacing(16);
  accuracyRow->addWidget(speed_);
  accuracyRow->addWidget(accuracy_);
  accuracyRow->addStretch(1);
  c2->addLayout(accuracyRow);
  c2->addSpacing(18);
  c2->addWidget(heading("Settings.Section.Report"));
  openPainted_ = Check("Settings.OpenPainted");
  openReport_ = Check("Settings.OpenReport");
  c2->addWidget(openPainted_);
  c2->addWidget(openReport_);
  c2->addStretch(1);

  auto* folder = new QWidget;
  folder->setObjectName(QStringLiteral("WorkFolderColumn"));
  // At the narrowest window the other columns at their least leave this one
  // 103 pixels (610 less margins, padding, dividers, 211 and 199).
  folder->setMinimumWidth(103);
  auto* c4 = new QVBoxLayout(folder);
  c4->setContentsMargins(0, 0, 0, 0);
  c4->setSpacing(4);
  c4->addWidget(heading("Settings.WorkFolder"));
  c4->addSpacing(4);
  // Makes a button for one command of the view model. The command is passed as a member pointer
  // and fetched at the click, so the button works with whichever view model is set by then. The
  // click handler copies the pointer, because it outlives this function's locals.
  auto button = [&](std::string_view key, RelayCommand& (MainViewModel::*command)(), const char* name) {
    auto* b = new QPushButton(Tr(key));
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, Guarded([this, command] {
              if (vm_ != nullptr) (vm_->*command)().Execute();
            }));
    return b;
  };
  c4->addWidget(button("Settings.WorkFolder.Open", &MainViewModel::OpenWorkFoldersCommand, "OpenWorkFolderButton"));
  c4->addWidget(
      button("Settings.WorkFolder.Change", &MainViewModel::ChangeWorkFoldersCommand, "ChangeWorkFolderButton"));
  c4->addWidget(
      button("Settings.WorkFolder.Delete", &MainViewModel::DeleteWorkFoldersCommand, "DeleteWorkFolderButton"));
  c4->addStretch(1);
  auto* details = button("Settings.Details", &MainViewModel::ShowSettingsCommand, "SettingsDetailsButton");
  StyleClass::Add(details, "brandGhost");
  c4->addWidget(details);
  c4->addSpacing(4);
  auto* ai = button("Settings.AiLink", &MainViewModel::ShowAiIntegrationCommand, "AiLinkButton");
  StyleClass::Add(ai, "brandGhost");
  c4->addWidget(ai);

  // Spare width is shared by the first two columns at 211 to 199, while the folder column has no
  // stretch. Of the 610 of the narrowest window, the margins take 28, the pane's padding 24 and
  // the gaps here 41. That leaves 517 for the dividers, the frame and the columns, whose least
  // widths add up to 513, so a wider gap or column must be won back elsewhere.
  grid->addWidget(compare, 211);
  grid->addSpacing(3);
  grid->addWidget(divider());
  grid->addSpacing(14);
  grid->addWidget(run, 199);
  grid->addSpacing(10);
  grid->addWidget(divider());
  grid->addSpacing(14);
  grid->addWidget(folder);
  // SyncState disables these columns while the view model is busy, not the pane. The toggle lies
  // outside them, so the pane can still be opened and closed during a run.
  settingsColumns_ = {compare, run, folder};

  // Joins a box to its setter. This is the direction from the control to the view model; SyncState
  // covers the other one and blocks the boxes' signals while it writes, so that the two do not
  // feed each other.
  const auto bindCheck = [this](QCheckBox* box, void (MainViewModel::*setter)(bool)) {
    connect(box, &QCheckBox::toggled, this, Guarded([this, setter](bool on) {
              if (vm_ != nullptr) (vm_->*setter)(on);
            }));
  };
  bindCheck(rowGaps_, &MainViewModel::SetConsiderRowGaps);
  bindCheck(columnGaps_, &MainViewModel::SetConsiderColumnGaps);
  bindCheck(detectMoves_, &MainViewModel::SetDetectMoves);
  bindCheck(fuzzy_, &MainViewModel::SetEnableFuzzyNameMatching);
  bindCheck(extras_, &MainViewModel::SetCompareExtras);
  bindCheck(openPainted_, &MainViewModel::SetShowPaintedSheets);
  bindCheck(openReport_, &MainViewModel::SetShowResultReport);
  // Each radio button reports for itself, so choosing "formula" calls SetCompareByFormula with
  // true and SetCompareByValue with false.
  const auto bindRadio = [this](QRadioButton* radio, void (MainViewModel::*setter)(bool)) {
    connect(radio, &QRadioButton::toggled, this, Guarded([this, setter](bool on) {
              if (vm_ != nullptr) (vm_->*setter)(on);
            }));
  };
  bindRadio(byValue_, &MainViewModel::SetCompareByValue);
  bindRadio(byFormula_, &MainViewModel::SetCompareByFormula);
  bindRadio(speed_, &MainViewModel::SetIsSpeed);
  bindRadio(accuracy_, &MainViewModel::SetIsAccuracy);
  return settingsPane_;
}

// The rows lie in rows_ by the enum's number, the same index that picks the letter in
// BuildTargetRow. Their widget pointers are set by BuildTargets.
MainWindow::TargetRow& MainWindow::Row(TargetSlot slot) { return rows_[static_cast<std::size_t>(slot)]; }

// --- the view model ----------------------------------------------------------------

void MainWindow::SetDataContext(MainViewModel* vm) {
  // The token belongs to the view model that gave it out, so the old subscription is withdrawn
  // before vm_ changes. Passing null ends here and leaves the window detached.
  if (vm_ != nullptr) vm_->Unsubscribe(token_);
  vm_ = vm;
  if (vm_ == nullptr) return;
  // The callbacks come first, so the view model can open dialogs from here on. What changed before
  // the subscription was not reported, which is why the state is read in full at the end.
  FillCallbacks();
  RestoreWindowGeometry();
  token_ = vm_->SubscribeChanged([this](std::string_view property) { OnPropertyChanged(property); });
  // Visibility is set directly and not through KeepConsoleHeight, which could resize the window
  // and so undo the height just restored.
  settingsPane_->setVisible(vm_->ShowSettings());
  bottomSpacer_->setVisible(!vm_->ShowSettings());
  Row(TargetSlot::O).Row->setVisible(vm_->IsThreeWay());
  separatorO_->setVisible(vm_->IsThreeWay());
  SyncState();
  SyncResultText();
}

QWidget* MainWindow::DialogOwner() { return DialogOwnerFrom(this); }

std::optional<std::string> MainWindow::PickFile(const QString& title, const std::optional<std::string>& start) {
  if (pickers_.File) return pickers_.File(title, start);
  QString filter = Tr("Picker.ExcelType") + QStringLiteral(" (");
  bool first = true;
  for (const auto extension : UseCase::ExcelFileTypes::Extensions) {
    // Qt wants the patterns inside the brackets separated by spaces, hence the different first
    // step. Two extensions x and y give "(*x *y)", so each extension has to bring its own dot.
    filter += (first ? QStringLiteral("*") : QStringLiteral(" *")) + ToQString(extension);
    first = false;
  }
  filter += QStringLiteral(")");
  const auto folder = StartFolder(start);
  const QString chosen =
      QFileDialog::getOpenFileName(DialogOwner(), title, folder ? ToQString(*folder) : QString(), filter);
  // The dialog returns an empty string when it is cancelled, and callers get that as no value.
  if (chosen.isEmpty()) return std::nullopt;
  return ToStdString(chosen);
}

// The folder counterpart of PickFile: the replacement in pickers_.Folder goes first, then the
// dialog opens at the folder StartFolder finds, and a cancelled dialog gives no value.
std::optional<std::string> MainWindow::PickFolder(const QString& title, const std::optional<std::string>& start) {
  if (pickers_.Folder) return pickers_.Folder(title, start);
  const auto folder = StartFolder(start);
  const QString chosen =
      QFileDialog::getExistingDirectory(DialogOwner(), title, folder ? ToQString(*folder) : QString());
  if (chosen.isEmpty()) return std::nullopt;
  return ToStdString(chosen);
}

// Gives the view model its ways to ask the user, so that it needs no widgets itself.
// SetDataContext calls this after its null check, as vm_ is dereferenced at once. Each dialog
// callback asks for the owner when it runs, not now, because another window may be the right one
// by then.
void MainWindow::FillCallbacks() {
  auto& vm = *vm_;
  vm.PickExcelFileAsync = [this](const auto& start) { return PickFile(Tr("Picker.ExcelTitle"), start); };
  vm.PickFolderAsync = [this](const auto& start) { return PickFolder(Tr("Picker.FolderTitle"), start); };
  vm.PickWorkFolderAsync = [this](const std::string& current) {
    return PickFolder(Tr("Picker.WorkFolderTitle"), current);
  };
  vm.PromptPasswordAsync = [this](const std::string& path, bool retry) {
    return PasswordDialogWindow::Prompt(DialogOwner(), path, retry);
  };
  vm.ConfirmAsync = [this](const std::string& message) {
    return ConfirmDialogWindow::Ask(DialogOwner(), ToQString(message));
  };
  vm.ShowErrorAsync = [this](const std::string& message) {
    MessageDialogWindow::Show(DialogOwner(), ToQString(message));
  };
  vm.ShowWarningAsync = [this](const std::string& message) {
    MessageDialogWindow::Show(DialogOwner(), ToQString(message), Tr("Window.Warning"));
  };
  vm.ShowSettingsDialogAsync = [this] { SettingsDialogWindow::ShowModal(*vm_, DialogOwner()); };
  vm.ShowAiIntegrationDialogAsync = [this] {
    AiIntegrationWindow::ShowModal(DialogOwner(), [this](const std::string& title, const auto& current) {
      // The replacement picker serves here too. Unlike PickFile, the dialog gets no filter, so
      // files of other types can be chosen.
      if (pickers_.File) return pickers_.File(ToQString(title), current);
      const auto folder = StartFolder(current);
      const QString chosen =
          QFileDialog::getOpenFileName(DialogOwner(), ToQString(title), folder ? ToQString(*folder) : QString());
      return chosen.isEmpty() ? std::nullopt : std::optional<std::string>(ToStdString(chosen));
    });
  };
  vm.ShowConsentAsync = [this] { return ConsentDialogWindow::Ask(DialogOwner()); };
  vm.RequestShutdown = [this] {
    // From here on geometry saves are held back, including one that is already queued.
    savingSuppressed_ = true;
    // The exit is queued so that the code which asked for it can return first. The context is the
    // application and not this window, so the call still takes place if the window is destroyed
    // before then.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  };
  vm.ShowUpdateNoticeAsync = [this](const UseCase::Updates::UpdateCheckResult& result) {
    UpdateNoticeWindow::Show(
        DialogOwner(), UpdateNoticeContent::For(result, UseCase::Diagnostics::AppVersion::Current()),
        [this](const std::string& link) {
          // The link is followed from a click in the notice, and the view model may have been
          // detached since the notice was opened.
          if (vm_ == nullptr) return;
          ShellOpen::OpenAsync(
              link, [this](const std::string& message) { vm_->ShowWarning(message); }, vm_->OpenFile);
        });
  };
  vm.EditPairingDialogAsync = [this](std::shared_ptr<PairingEditViewModel> model) {
    return PairingEditWindow::Edit(std::move(model), DialogOwner());
  };
  vm.EditAdjustAsync = [this](std::shared_ptr<SheetAdjustEditViewModel> model) {
    return SheetAdjustWindow::Edit(std::move(model), DialogOwner());
  };
  vm.EditTreeAsync = [this](std::shared_ptr<UseCase::TreeComparisonContext> context,
                            std::shared_ptr<FilePasswordPort> passwords) {
    // The edit model gets a bare pointer to the context, which this callback's parameter keeps
    // alive until Edit returns. The gap and formula options are read now, so the editor starts
    // from the settings in force when it opens.
    auto model =
        std::make_shared<TreeEditViewModel>(context.get(), std::move(passwords), vm_->ConsiderRowGaps(),
                                            vm_->ConsiderColumnGaps(), std::optional<bool>(vm_->CompareByFormula()));
    return TreeEditWindow::Edit(std::move(model), DialogOwner());
  };
}

// Takes the view model's change notices. The names are compared as text, so a property renamed
// there must be renamed here too. The result text and the progress value update their own widget
// and stop, which spares a full sync on each report; any other name ends in SyncState.
void MainWindow::OnPropertyChanged(std::string_view property) {
  if (property == "ResultText") {
    SyncResultText();
    return;
  }
  if (property == "ProgressValue") {
    progress_->setValue(static_cast<int>(std::lround(vm_->ProgressValue() * 1000)));
    return;
  }
  if (property == "ShowSettings") {
    // The pane and the spacer change in a single call, so the window is measured and resized once,
    // with both already in their new state.
    KeepConsoleHeight({{settingsPane_, vm_->ShowSettings()}, {bottomSpacer_, !vm_->ShowSettings()}});
  } else if (property == "IsThreeWay") {
    KeepConsoleHeight({{Row(TargetSlot::O).Row, vm_->IsThreeWay()}, {separatorO_, vm_->IsThreeWay()}});
  }
  SyncState();
}

// The one-way half of the bindings: every control shows the view model's state.
void MainWindow::SyncState() {
  // A view model must be set before this runs. The whole state is written each time whatever has
  // changed, so repeated calls do no harm, and a new property needs just its line here.
  auto& vm = *vm_;
  setWindowTitle(ToQString(vm.WindowTitle()));
  const bool idle = vm.IsNotBusy();
  header_->setEnabled(idle);
  card_->setEnabled(idle);
  for (auto* column : settingsColumns_) column->setEnabled(idle);
  {
    const std::array<bool, 4> modes{vm.IsBookMode(), vm.IsSheetMode(), vm.IsFolderMode(), vm.IsTreeMode()};
    // Button i takes the mode at the same place as in BuildHeader. An exclusive group refuses to
    // uncheck its checked button, so the switch happens when the new one is checked: from Book to
    // Tree, the first pass leaves Book checked and the fourth moves the check.
    for (std::size_t i = 0; i < modes.size(); ++i) {
      const QSignalBlocker block(modeButtons_[i]);
      modeButtons_[i]->setChecked(modes[i]);
    }
    // Both are blocked together, because checking one makes the group uncheck the other. Otherwise
    // either change would emit toggled and be written back to the view model as if the user had
    // clicked.
    const QSignalBlocker two(twoWay_), three(threeWay_);
    twoWay_->setChecked(vm.IsTwoWaySelected());
    threeWay_->setChecked(vm.IsThreeWaySelected());
  }
  for (const auto slot : Slots) {
    auto& row = Row(slot);
    // Emptying and filling the sheet list moves its current index. Unblocked, that would reach the
    // handler in BuildTargetRow and overwrite the chosen sheet in the view model.
    const QSignalBlocker blockPath(row.PathBox), blockSheets(row.Sheets);
    const QString text = ToQString(vm.PathTextOf(slot));
    // Setting the text moves the cursor to the end and clears the selection and undo steps. The
    // comparison leaves the box alone while the user types, when the view model already holds the
    // same text.
    if (row.PathBox->text() != text) row.PathBox->setText(text);
    const auto& error = vm.PathErrorOf(slot);
    StyleClass::Set(row.PathBox, "invalid", error.has_value());
    row.PathBox->setToolTip(error ? ToQString(*error) : QString());
    row.PathBox->setPlaceholderText(ToQString(slot == TargetSlot::O ? vm.TargetWatermarkO() : vm.TargetWatermark()));
    QStringList names;
    for (const auto& name : vm.SheetNamesOf(slot)) names << ToQString(name);
    QStringList shown;
    for (int i = 0; i < row.Sheets->count(); ++i) shown << row.Sheets->itemText(i);
    // The list is filled again only if the names or their order differ, so an ordinary sync leaves
    // the combo box and an open drop-down untouched.
    if (shown != names) {
      row.Sheets->clear();
      row.Sheets->addItems(names);
    }
    const auto& selected = vm.SelectedSheetOf(slot);
    // Both no selection and a name missing from the list end as -1, since indexOf gives that for
    // an unknown name. The box then shows its placeholder.
    row.Sheets->setCurrentIndex(selected ? names.indexOf(ToQString(*selected)) : -1);
    row.Sheets->setEnabled(vm.IsSheetMode());
  }
  execute_->setEnabled(vm.CanExecute() && !vm.ExecuteCommand().IsRunning());
  editPairing_->setEnabled(vm.CanEditPairing() && !vm.EditPairingCommand().IsRunning());
  progress_->setVisible(vm.IsBusy());
  // A range of 0 to 0 makes Qt show a moving busy bar. The value is set after the range, because
  // setRange resets the bar when the old value lies outside the new range.
  if (vm.ProgressIndeterminate())
    progress_->setRange(0, 0);
  else
    progress_->setRange(0, 1000);
  progress_->setValue(static_cast<int>(std::lround(vm.ProgressValue() * 1000)));
  {
    const QSignalBlocker block(settingsToggle_);
    settingsToggle_->setChecked(vm.ShowSettings());
    const QString mark = ToQString(vm.SettingsToggleText());
    if (settingsToggle_->text() != mark) {
      // The font size comes from the button's style sheet and is not in force until the widget is
      // polished. Without this the first mark, drawn before the window is shown, would take its
      // size from the default font.
      settingsToggle_->ensurePolished();
      settingsToggle_->setText(mark);
      const QPixmap turned =
          RotatedMark(mark, settingsToggle_->font(), settingsToggle_->palette().color(QPalette::ButtonText));
      settingsToggle_->setIcon(QIcon(turned));
      // The icon size is in logical units, so the pixmap's size is divided by its ratio; otherwise
      // the mark would be laid out too large on a scaled screen.
      settingsToggle_->setIconSize(turned.deviceIndependentSize().toSize());
    }
  }
  // The blockers last until the function ends and cover both buttons of each radio pair, as
  // checking one also unchecks its partner.
  const QSignalBlocker a(rowGaps_), b(columnGaps_), c(detectMoves_), d(fuzzy_), e(byValue_), f(byFormula_), g(extras_),
      h(speed_), i(accuracy_), j(openPainted_), k(openReport_);
  rowGaps_->setChecked(vm.ConsiderRowGaps());
  columnGaps_->setChecked(vm.ConsiderColumnGaps());
  detectMoves_->setChecked(vm.DetectMoves());
  detectMoves_->setEnabled(vm.CanDetectMoves());
  fuzzy_->setChecked(vm.EnableFuzzyNameMatching());
  byValue_->setChecked(vm.CompareByValue());
  byFormula_->setChecked(vm.CompareByFormula());
  extras_->setChecked(vm.CompareExtras());
  speed_->setChecked(vm.IsSpeed());
  accuracy_->setChecked(vm.IsAccuracy());
  openPainted_->setChecked(vm.ShowPaintedSheets());
  openReport_->setChecked(vm.ShowResultReport());
}

// The console follows the end of the log.
void MainWindow::SyncResultText() {
  // The text is replaced as a whole, which takes the view back to the start. The cursor and the
  // scroll bar therefore have to be moved to the end after each update.
  resultBox_->setPlainText(ToQString(vm_->ResultText()));
  resultBox_->moveCursor(QTextCursor::End);
  resultBox_->verticalScrollBar()->setValue(resultBox_->verticalScrollBar()->maximum());
}

// Rows that appear or disappear change the window's height, not the console's.
void MainWindow::KeepConsoleHeight(std::initializer_list<std::pair<QWidget*, bool>> visibilities) {
  const auto apply = [&] {
    for (const auto& [widget, visible] : visibilities) widget->setVisible(visible);
  };
  // A hidden, maximized or full-screen window is not resized. The rows just appear or disappear,
  // and the console gives up or takes over their height.
  if (!isVisible() || isMaximized() || isFullScreen()) {
    apply();
    return;
  }
  // Layout work still waiting is finished first, so that the console's height is read as it really
  // is now.
  layout()->activate();
  const int before = std::max(0, resultRow_->height());
  apply();
  // A row inside the targets card changes the card's size only once its
  // layout has run: bring every layout from the row up to the window up to
  // date now, so that the new fixed part is measured, not the old one.
  for (const auto& [widget, visible] : visibilities) {
    // Row O lies in the card, which lies in the targets widget, so both are refreshed on the way
    // up. The settings pane and the spacer are direct children of the window, so for them the loop
    // ends at once.
    for (QWidget* above = widget->parentWidget(); above != nullptr && above != this; above = above->parentWidget()) {
      if (QLayout* inner = above->layout()) inner->invalidate();
      above->updateGeometry();
    }
  }
  layout()->invalidate();
  layout()->activate();
  // With a console of 200 and other rows needing 300, the window is 500 high. If a row of 80
  // appears, the fixed part becomes 380 and the window 580, and the console stays at 200. The sum
  // holds as long as the result row adds nothing to the layout's minimum height.
  const int fixed = layout()->minimumSize().height();
  resize(width(), fixed + before);
}

// --- geometry ------------------------------------------------------------------------

void MainWindow::RestoreWindowGeometry() {
  // The resize and the state change below raise resizeEvent and changeEvent, which would schedule
  // a save of what is just being restored. The small struct clears the flag on leaving the
  // function, also when something throws.
  savingSuppressed_ = true;
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{savingSuppressed_};
  const auto width = vm_->WindowWidth(), height = vm_->WindowHeight();
  // Width and height are judged separately, so one bad value does not spoil the other: a width of
  // 900 with an infinite or missing height gives 900 by the present height.
  const bool widthOk = width && std::isfinite(*width) && *width > 0;
  const bool heightOk = height && std::isfinite(*height) && *height > 0;
  if (widthOk || heightOk)
    resize(widthOk ? static_cast<int>(std::lround(*width)) : this->width(),
           heightOk ? static_cast<int>(std::lround(*height)) : this->height());
  // Just the maximized bit is changed, and other bits of the window state are kept.
  setWindowState(vm_->WindowMaximized() ? (windowState() | Qt::WindowMaximized)
                                        : (windowState() & ~Qt::WindowMaximized));
}

void MainWindow::ScheduleGeometrySave() {
  // savePending_ stands for a save already in the queue. Further changes need no second one,
  // because the size is read when the queued save runs, not here.
  if (savingSuppressed_ || savePending_) return;
  savePending_ = true;
  // Posted behind the pending input and layout work: a burst of changes
  // (a drag of the window's edge) gives one save.
  QTimer::singleShot(0, this, Guarded([this] {
                       // The flag is cleared before saving, so a change during the save can queue
                       // the next one, and a failed save does not block later ones.
                       savePending_ = false;
                       PersistWindowGeometry();
                     }));
}

// The conditions are tested again because closing, shutdown or detaching the view model may have
// come between the queuing and this call.
void MainWindow::PersistWindowGeometry() {
  if (savingSuppressed_ || vm_ == nullptr) return;
  vm_->SaveWindowGeometry(width(), height(), isMaximized());
}

// The window can be made as narrow as 610, or as narrow as its texts allow
// where a language or the fonts at hand need more: nothing is ever cut.
bool MainWindow::event(QEvent* event) {
  // The base class goes first, so that the layout has dealt with the request before its minimum is
  // read.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest && layout() != nullptr) {
    // If a language needs 655 pixels, the minimum becomes 655; if its texts fit into 500, it stays
    // at MinimumWidth. It is set only when it differs, since setting it causes geometry work of
    // its own.
    const int needed = std::max(MinimumWidth, layout()->totalMinimumSize().width());
    if (minimumWidth() != needed) setMinimumWidth(needed);
  }
  return handled;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ScheduleGeometrySave();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // This covers maximizing and going back. Other changes that arrive here, such as enabling or a
  // new style, have no bearing on the geometry.
  if (event->type() == QEvent::WindowStateChange) ScheduleGeometrySave();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The startup flow runs once per window, though a window can be shown many times. Without a view
  // model the flag stays unset, so a later show can still start the flow.
  if (startupRan_ || vm_ == nullptr) return;
  startupRan_ = true;
  // After the window is on screen, so that the consent dialog has its owner.
  QTimer::singleShot(0, this, Guarded([this] {
                       if (vm_ != nullptr) vm_->RunStartupFlowAsync();
                     }));
}

// The last window: closing it ends the program, and with it the run.
void MainWindow::closeEvent(QCloseEvent* event) {
  // Saving is stopped before the view model hears of the closing, so a save still in the queue
  // finds the flag set and does nothing.
  savingSuppressed_ = true;
  if (vm_ != nullptr) vm_->OnWindowClosed();
  QWidget::closeEvent(event);
}

// --- drops, path boxes and the grip ----------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  for (const auto slot : Slots) {
    auto& row = Row(slot);
    if (watched == row.Row) {
      if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves for the
        // two. Both need an answer, or the row would not be offered as a target while the pointer
        // moves over it.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        std::vector<std::string> paths;
        // A URL that is no local file gives an empty path and is left out. If none remain, the
        // drop is still consumed but the view model is not called; otherwise it gets the whole
        // list together with the slot that was hit.
        for (const auto& url : drop->mimeData()->urls())
          if (const QString local = url.toLocalFile(); !local.isEmpty()) paths.push_back(ToStdString(local));
        if (vm_ != nullptr && !paths.empty()) Guarded([this, slot, paths] { vm_->DropTargetsAsync(slot, paths); })();
        return true;
      }
    }
    if (watched == row.PathBox && vm_ != nullptr) {
      if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        // Qt has separate codes for the main Enter key and the one on the number pad. Returning
        // true keeps the key from the line edit after the path is committed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
          Guarded([this, slot] { vm_->CommitPathAsync(slot); })();
          return true;
        }
      } else if (event->type() == QEvent::FocusOut) {
        // Unlike Enter, this event is passed on, because the line edit must still handle its own
        // loss of focus.
        Guarded([this, slot] { vm_->CommitPathAsync(slot); })();
      }
    }
  }
  const auto type = event->type();
  if (watched == grip_ &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
      case QEvent::MouseButtonPress:
        // Other buttons do not start a drag, nor does a maximized window, whose height is not free
        // to change.
        if (mouse->button() != Qt::LeftButton || isMaximized()) return false;
        dragging_ = true;
        // The position is taken on the screen because the grip moves with the window as it grows.
        // Measured within the grip, the distance would shift with each resize and the height would
        // jump.
        dragStartY_ = static_cast<int>(mouse->globalPosition().y());
        dragStartHeight_ = height();
        return true;
      case QEvent::MouseMove:
        if (!dragging_) return false;
        // The height is worked out from the start of the drag, so rounding does not add up.
        // Pressed at 700 with a height of 600 and moved to 750, the window becomes 650 high;
        // dragged far upwards, it stops at its minimum height.
        resize(width(), std::max(minimumHeight(),
                                 dragStartHeight_ + static_cast<int>(mouse->globalPosition().y()) - dragStartY_));
        return true;
      case QEvent::MouseButtonRelease:
        // A release without a drag begun here is left to the normal handling.
        if (!dragging_) return false;
        dragging_ = false;
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace Ruvex::Gui
