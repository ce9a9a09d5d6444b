/*
 * Builds the AI-integration dialog as six screens stacked in one content widget and keeps them in
 * step with the view model. A click runs a command of the model; when the model reports a changed
 * property, Sync shows the matching screen, reruns the update functions gathered in bound_ and
 * refits the height. The step rows of the result screen are handled apart, by SyncSteps. The
 * screens, their default buttons and the visibility flags in Sync are matched by position alone,
 * so their orders must agree.
 */
#include "RuvexGui/Views/AiIntegrationWindow.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/AiIntegration/AiIntegrationBackend.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DesktopQuitConfirmWindow.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/MessageDialogWindow.h"

namespace Ruvex::Gui {

namespace {

using Vm = AiIntegrationViewModel;

// The styles of this window only.
QString WindowStyles() {
  const QString mono = QStringLiteral("\"Consolas\", \"Menlo\", \"DejaVu Sans Mono\", monospace");
  // The placeholders %1 to %5 are filled in one call, in the order of the arguments; %1, the font
  // list, is used twice.
  return QStringLiteral(
             "QLineEdit[styleClass~=\"field\"] { font-family: %1; font-size: 11.5px; min-height: 20px; }"
             "QLabel[styleClass~=\"mono\"] { font-family: %1; font-size: 11.5px; }"
             "QLabel[styleClass~=\"linktext\"] { color: %2; text-decoration: underline; }"
             "QPushButton { padding: 5px 16px; }"
             "QPushButton[styleClass~=\"link\"] { padding: 0px; }"
             "QLabel[styleClass~=\"h1\"] { font-size: 14px; font-weight: 600; margin-bottom: 6px; qproperty-indent: 0; "
             "}"
             "QLabel[styleClass~=\"muted\"] { color: %3; }"
             "QFrame[styleClass~=\"cmd\"] { background-color: %4; border: 1px solid %5; border-radius: 5px; }")
      .arg(mono, Brushes::HexText("BrandTextBrush"), Brushes::HexText("InkMutedBrush"),
           Brushes::HexText("ConsoleGroundBrush"), Brushes::HexText("HairlineBrush"));
}

// Plain text is forced because QLabel otherwise guesses the format, and a path or error text that
// looks like markup would be rendered instead of shown as it is.
QLabel* Label(const QString& text, std::initializer_list<std::string_view> classes = {}, bool wrap = true) {
  auto* label = new QLabel(text);
  label->setWordWrap(wrap);
  label->setTextFormat(Qt::PlainText);
  for (auto c : classes) StyleClass::Add(label, c);
  return label;
}

QLabel* IconLabel(std::string_view icon, std::string_view brush, int size) {
  auto* label = new QLabel;
  label->setFixedSize(size, size);
  label->setPixmap(Icons::Pixmap(icon, Brushes::Color(brush), size));
  return label;
}

// The layout may already hold widgets: setLayout gives them the card as their parent, which then
// owns them.
QFrame* Card(QLayout* content) {
  auto* card = new QFrame;
  StyleClass::Add(card, "card");
  card->setLayout(content);
  return card;
}

QVBoxLayout* VStack(int spacing) {
  auto* stack = new QVBoxLayout;
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(spacing);
  return stack;
}

// Sets the margins to zero, so margins the caller gave this outermost layout are lost; those of
// nested layouts stay. The wrapper is also what makes a layout something that can be shown and
// hidden.
QWidget* Panel(QLayout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget;
  panel->setLayout(layout);
  return panel;
}

}  // namespace

AiIntegrationWindow::AiIntegrationWindow(std::shared_ptr<AiIntegrationViewModel> viewModel, QWidget* owner)
    : QDialog(owner), vm_(std::move(viewModel)) {
  DialogChrome::Apply(*this, "AiLink.Title");
  setObjectName(QStringLiteral("AiIntegrationWindow"));
  setStyleSheet(WindowStyles());
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 16, 16, 16);
  root->setSpacing(12);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("Content"));
  auto* stack = VStack(12);
  content->setLayout(stack);
  root->addWidget(content);
  // The functions in bound_ hold plain pointers to child widgets and are run by Sync. This one
  // disables the whole content, whichever screen is shown, while the model is busy.
  bound_.push_back({[this, content] { content->setEnabled(vm_->IsNotBusy()); }});

  // A braced list is evaluated from left to right, so the builders run in this order. Each adds
  // exactly one entry to defaultButtons_, directly or through Footer, which keeps entry i the
  // default button of screen i. A new screen needs its place here, its one entry there and its
  // flag in Sync.
  screens_ = {BuildHome(),         BuildDesktopPage(true), BuildDesktopPage(false),
              BuildCodePage(true), BuildCodePage(false),   BuildResult()};
  for (auto* screen : screens_) stack->addWidget(screen);

  // These callbacks capture the window, so the destructor takes them back.
  vm_->CloseWindow = [this] { close(); };
  vm_->ConfirmDesktopQuitAsync = [this] { return ConfirmQuitAsync(); };
  vm_->ShowWarningAsync = [this](const std::string& message) {
    MessageDialogWindow::Show(this, ToQString(message), Tr("Window.Warning"));
  };
  // Subscribed after the screens are built, because Sync uses the screens, the buttons and the
  // step layout without checking that they exist.
  changedToken_ = vm_->SubscribeChanged(Guarded([this](std::string_view property) { Sync(property); }));
  // The empty name takes the full path through Sync, which leaves the step rows alone; hence the
  // separate SyncSteps.
  Sync("");
  SyncSteps();
}

// The model is shared and can outlive the window, as it does in ShowModal, where it is declared
// first. Without this cleanup a later change or callback would reach a destroyed window.
AiIntegrationWindow::~AiIntegrationWindow() {
  vm_->Unsubscribe(changedToken_);
  vm_->CloseWindow = nullptr;
  vm_->ConfirmDesktopQuitAsync = nullptr;
  vm_->ShowWarningAsync = nullptr;
}

// Blocks in exec() until the dialog closes. The file picker and clipboard callbacks capture
// nothing of the window, so they can be set before it exists and need no cleanup.
void AiIntegrationWindow::ShowModal(QWidget* owner, decltype(AiIntegrationViewModel::PickFileAsync) pickFile) {
  auto vm = std::make_shared<AiIntegrationViewModel>(std::make_shared<AiIntegration::AiIntegrationBackend>());
  vm->PickFileAsync = std::move(pickFile);
  vm->CopyToClipboardAsync = [](const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(text));
  };
  AiIntegrationWindow window(vm, owner);
  window.exec();
}

bool AiIntegrationWindow::ConfirmQuitAsync() { return DesktopQuitConfirmWindow::Ask(this); }

// The command is a pointer to a member function that is called at each click, so the button always
// runs what the model returns then. The button is handed back so that calls can be nested while a
// row is built.
QPushButton* AiIntegrationWindow::Bind(QPushButton* button, RelayCommand& (AiIntegrationViewModel::*command)()) {
  connect(button, &QPushButton::clicked, this, Guarded([this, command] { ((*vm_).*command)().Execute(); }));
  return button;
}

QWidget* AiIntegrationWindow::BuildHome() {
  auto* home = VStack(12);
  home->addWidget(Label(Tr("AiLink.Intro"), {"desc"}));
  home->addWidget(Label(Tr("AiLink.Security"), {"desc"}));

  auto* mcp = VStack(6);
  mcp->setContentsMargins(0, 12, 0, 0);
  // Labels made with an empty text, here and on the other screens, get it from a function in
  // bound_ when the constructor first calls Sync.
  auto* label = Label("", {"muted"});
  bound_.push_back({[this, label] { label->setText(ToQString(vm_->McpPathLabel())); }});
  mcp->addWidget(label);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  mcpPathBox_ = new QLineEdit;
  mcpPathBox_->setObjectName(QStringLiteral("McpPathBox"));
  StyleClass::Add(mcpPathBox_, "path");
  StyleClass::Add(mcpPathBox_, "field");
  bound_.push_back({[this] {
    const QString path = ToQString(vm_->McpPath());
    // setText moves the cursor to the end. Typing can come back here through SetMcpPath and a
    // change notice, so an equal text is left alone to keep the cursor in place.
    if (mcpPathBox_->text() != path) mcpPathBox_->setText(path);
    mcpPathBox_->setToolTip(path);
  }});
  // textEdited fires for the user's typing but not for setText, so the update above cannot feed
  // back into the model.
  connect(mcpPathBox_, &QLineEdit::textEdited, this,
          Guarded([this](const QString& text) { vm_->SetMcpPath(ToStdString(text)); }));
  // Typing only stores the path in the model; eventFilter commits it on Return or when the box
  // loses the focus.
  mcpPathBox_->installEventFilter(this);
  row->addWidget(mcpPathBox_, 1);
  row->addWidget(Bind(DialogChrome::Button("AiLink.Change", false, 0), &Vm::ChangeMcpPathCommand));
  mcp->addLayout(row);
  auto* hint = Label("", {"desc"});
  hint->setObjectName(QStringLiteral("McpHint"));
  hint->setStyleSheet(QStringLiteral("color: %1;").arg(Brushes::HexText("DangerBrush")));
  bound_.push_back({[this, hint] {
    hint->setText(ToQString(vm_->McpHint()));
    hint->setVisible(vm_->McpMissing());
  }});
  mcp->addWidget(hint);
  home->addLayout(mcp);

  auto* targets = VStack(10);
  targets->addWidget(Label(Tr("AiLink.Section.Targets"), {"shead"}));
  // Builds one target's row from pointers to the model's members, so that Desktop and Code share
  // the same code. It captures by reference, which is fine because it is called only within
  // BuildHome.
  const auto targetRow = [&](std::string_view nameKey, std::string_view objectName,
                             const std::string& (Vm::*status)() const, bool (Vm::*canUnlink)() const,
                             RelayCommand& (Vm::*unlink)(), const std::string& (Vm::*linkCaption)() const,
                             bool (Vm::*canLink)() const, RelayCommand& (Vm::*link)()) {
    auto* grid = new QHBoxLayout;
    grid->setSpacing(12);
    auto* left = VStack(3);
    auto* name = Label(Tr(nameKey));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    left->addWidget(name);
    auto* statusLabel = Label("", {"muted"});
    // The object name joins the prefix and the part: "Desktop" gives "DesktopStatus" here and
    // "DesktopLinkButton" below.
    statusLabel->setObjectName(QString::fromLatin1(objectName.data(), static_cast<int>(objectName.size())) +
                               QStringLiteral("Status"));
    left->addWidget(statusLabel);
    grid->addLayout(left, 1);
    auto* unlinkButton = Bind(DialogChrome::Button("AiLink.Btn.Unlink", false, 0), unlink);
    StyleClass::Add(unlinkButton, "danger");
    auto* linkButton = Bind(DialogChrome::Button("AiLink.Btn.Link", false, 0), link);
    StyleClass::Add(linkButton, "primary");
    linkButton->setObjectName(QString::fromLatin1(objectName.data(), static_cast<int>(objectName.size())) +
                              QStringLiteral("LinkButton"));
    grid->addWidget(unlinkButton, 0, Qt::AlignVCenter);
    grid->addWidget(linkButton, 0, Qt::AlignVCenter);
    // Captured by value, since this runs long after targetRow's parameters and local variables are
    // gone.
    bound_.push_back({[=, this] {
      statusLabel->setText(ToQString(((*vm_).*status)()));
      unlinkButton->setVisible(((*vm_).*canUnlink)());
      linkButton->setText(ToQString(((*vm_).*linkCaption)()));
      linkButton->setEnabled(((*vm_).*canLink)());
    }});
    targets->addLayout(grid);
  };
  targetRow("AiLink.Desktop", "Desktop", &Vm::DesktopStatus, &Vm::DesktopCanUnlink, &Vm::OpenDesktopUnlinkCommand,
            &Vm::DesktopLinkButton, &Vm::DesktopCanLink, &Vm::OpenDesktopLinkCommand);
  targets->addWidget(DialogChrome::Hairline());
  targetRow("AiLink.Code", "Code", &Vm::CodeStatus, &Vm::CodeCanUnlink, &Vm::OpenCodeUnlinkCommand, &Vm::CodeLinkButton,
            &Vm::CodeCanLink, &Vm::OpenCodeLinkCommand);
  targets->addWidget(DialogChrome::Hairline());
  auto* download = new QHBoxLayout;
  download->setSpacing(0);
  download->addWidget(Label(Tr("AiLink.NotFoundHint"), {"desc"}, false), 0, Qt::AlignVCenter);
  auto* link = Bind(new QPushButton, &Vm::OpenClaudeDownloadCommand);
  // A push button in a QDialog is auto-default unless told otherwise and would then answer Return
  // while it has the focus.
  link->setAutoDefault(false);
  StyleClass::Add(link, "link");
  // The button has no text of its own, only labels laid out inside it, so assistive tools need the
  // name set here.
  link->setAccessibleName(Tr("AiLink.DownloadClaude"));
  link->setCursor(Qt::PointingHandCursor);
  auto* linkContent = new QHBoxLayout(link);
  linkContent->setContentsMargins(0, 0, 0, 0);
  linkContent->setSpacing(3);
  linkContent->addWidget(Label(Tr("AiLink.DownloadClaude"), {"linktext"}, false));
  linkContent->addWidget(IconLabel("IconExternal", "BrandTextBrush", 11), 0, Qt::AlignVCenter);
  // QPushButton works out its size from its own text and icon and does not count a layout placed
  // inside it. Without this minimum the caption would be cut off.
  link->setMinimumSize(linkContent->sizeHint());
  download->addSpacing(4);
  download->addWidget(link, 0, Qt::AlignVCenter);
  download->addStretch(1);
  targets->addLayout(download);
  home->addWidget(Card(targets));

  auto* close = Bind(DialogChrome::Button("Common.Close", false, 0), &Vm::CloseCommand);
  close->setMinimumWidth(80);
  auto* closeRow = DialogChrome::RightAlignedRow({close});
  closeRow->setContentsMargins(0, 12, 0, 0);
  home->addLayout(closeRow);
  // Home has no default button, but its place must be filled or the entries of the later screens
  // would move up by one.
  defaultButtons_.push_back(nullptr);
  return Panel(home);
}

namespace {

// A caption, a read-only path box and its Change button.
QLayout* PathRow(std::string_view captionKey, QLineEdit*& box, QPushButton* change) {
  // The new box goes out through the reference parameter, so the caller can bind its text. The
  // change button comes ready bound.
  auto* row = VStack(6);
  row->addWidget(Label(Tr(captionKey), {"muted"}));
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  box = new QLineEdit;
  box->setReadOnly(true);
  StyleClass::Add(box, "path");
  StyleClass::Add(box, "field");
  line->addWidget(box, 1);
  line->addWidget(change);
  row->addLayout(line);
  return row;
}

QGridLayout* KeyValueGrid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  // The captions get at least 96 pixels, so values line up between screens; the stretch on column
  // 1 gives the remaining width to the values.
  grid->setColumnMinimumWidth(0, 96);
  grid->setColumnStretch(1, 1);
  return grid;
}

QHBoxLayout* InfoLine(std::string_view key) {
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  line->addWidget(IconLabel("IconInfo", "WarnBrush", 14), 0, Qt::AlignTop);
  auto* text = Label(Tr(key));
  text->setStyleSheet(QStringLiteral("font-weight: 600;"));
  line->addWidget(text, 1);
  return line;
}

}  // namespace

// Call it exactly once for each connect or disconnect page: besides building the row, it adds that
// page's entry to defaultButtons_.
QLayout* AiIntegrationWindow::Footer(bool link, RelayCommand& (AiIntegrationViewModel::*command)()) {
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 12, 0, 0);
  auto* back = Bind(DialogChrome::Button("AiLink.Back", false, 0), &Vm::BackToHomeCommand);
  back->setMinimumWidth(80);
  footer->addWidget(back);
  footer->addStretch(1);
  auto* run = Bind(DialogChrome::Button(link ? "AiLink.Btn.DoLink" : "AiLink.Btn.DoUnlink", false, 0), command);
  run->setMinimumWidth(88);
  StyleClass::Add(run, link ? "primary" : "danger");
  if (!link) run->setStyleSheet(QStringLiteral("font-weight: 600;"));
  footer->addWidget(run);
  // Return connects; a disconnect is never started by Return.
  defaultButtons_.push_back(link ? run : nullptr);
  return footer;
}

// One builder serves both directions. The connect page shows the current command above the new
// one, with a warning that can be hidden; the disconnect page shows a fixed notice and the current
// command alone.
QWidget* AiIntegrationWindow::BuildDesktopPage(bool link) {
  auto* page = VStack(12);
  page->addWidget(Label(Tr(link ? "AiLink.DesktopLink.Title" : "AiLink.DesktopUnlink.Title"), {"h1"}));
  QLineEdit* configBox = nullptr;
  // PathRow sets configBox during this call, so the function bound next captures a valid pointer.
  page->addLayout(PathRow("AiLink.DesktopConfig", configBox,
                          Bind(DialogChrome::Button("AiLink.Change", false, 0), &Vm::ChangeDesktopConfigPathCommand)));
  bound_.push_back({[this, configBox] {
    configBox->setText(ToQString(vm_->DesktopConfigPath()));
    configBox->setToolTip(configBox->text());
  }});

  auto* card = VStack(8);
  auto* grid = KeyValueGrid();
  auto* current = Label("", link ? std::initializer_list<std::string_view>{"mono", "muted"}
                                 : std::initializer_list<std::string_view>{"mono"});
  grid->addWidget(Label(Tr("AiLink.Current"), {"muted"}), 0, 0);
  grid->addWidget(current, 0, 1);
  if (link) {
    // Wrapped in a panel because a layout by itself cannot be hidden. The disconnect page's notice
    // always shows, so it goes in as a bare layout.
    auto* warning = Panel(InfoLine("AiLink.DesktopLink.Elsewhere"));
    card->addWidget(warning);
    auto* next = Label("", {"mono"});
    grid->addWidget(Label(Tr("AiLink.New"), {"muted"}), 1, 0);
    grid->addWidget(next, 1, 1);
    card->addLayout(grid);
    auto* replace = Label(Tr("AiLink.DesktopLink.Replace"), {"desc"});
    card->addWidget(replace);
    // The warning and the replacement text depend on the same flag and therefore appear and vanish
    // together.
    bound_.push_back({[this, warning, replace, next] {
      warning->setVisible(vm_->ShowElsewhereWarning());
      replace->setVisible(vm_->ShowElsewhereWarning());
      next->setText(ToQString(vm_->NewCommand()));
    }});
  } else {
    card->addLayout(InfoLine("AiLink.DesktopUnlink.Remove"));
    card->addLayout(grid);
  }
  bound_.push_back({[this, current] { current->setText(ToQString(vm_->CurrentCommand())); }});
  page->addWidget(Card(card));
  page->addWidget(Label(Tr(link ? "AiLink.DesktopLink.Note" : "AiLink.DesktopUnlink.Note"), {"desc"}));

  page->addLayout(Footer(link, link ? &Vm::RunDesktopLinkCommand : &Vm::RunDesktopUnlinkCommand));
  return Panel(page);
}

// Built like the desktop page, with the scope and the full command line added. The command line is
// text the user can select with the mouse.
QWidget* AiIntegrationWindow::BuildCodePage(bool link) {
  auto* page = VStack(12);
  page->addWidget(Label(Tr(link ? "AiLink.CodeLink.Title" : "AiLink.CodeUnlink.Title"), {"h1"}));
  QLineEdit* claudeBox = nullptr;
  page->addLayout(PathRow("AiLink.ClaudePath", claudeBox,
                          Bind(DialogChrome::Button("AiLink.Change", false, 0), &Vm::ChangeClaudePathCommand)));
  bound_.push_back({[this, claudeBox] {
    claudeBox->setText(ToQString(vm_->ClaudePath()));
    claudeBox->setToolTip(claudeBox->text());
  }});

  auto* card = VStack(8);
  if (!link) card->addLayout(InfoLine("AiLink.CodeUnlink.Remove"));
  auto* grid = KeyValueGrid();
  auto* current = Label("", link ? std::initializer_list<std::string_view>{"mono", "muted"}
                                 : std::initializer_list<std::string_view>{"mono"});
  // Counts the grid rows because the new command exists on the connect page only: Scope lands in
  // row 2 there and in row 1 on the disconnect page.
  int row = 0;
  grid->addWidget(Label(Tr("AiLink.Current"), {"muted"}), row, 0);
  grid->addWidget(current, row++, 1);
  if (link) {
    auto* next = Label("", {"mono"});
    grid->addWidget(Label(Tr("AiLink.New"), {"muted"}), row, 0);
    grid->addWidget(next, row++, 1);
    bound_.push_back({[this, next] { next->setText(ToQString(vm_->NewCommand())); }});
  }
  grid->addWidget(Label(Tr("AiLink.Scope"), {"muted"}), row, 0);
  grid->addWidget(Label(Tr("AiLink.Scope.User")), row, 1);
  card->addLayout(grid);
  auto* command = VStack(4);
  command->addWidget(Label(Tr("AiLink.Command"), {"muted"}));
  auto* cmd = new QFrame;
  StyleClass::Add(cmd, "cmd");
  auto* cmdLayout = VStack(0);
  cmdLayout->setContentsMargins(8, 6, 8, 6);
  auto* line = Label("", {"mono"});
  line->setObjectName(link ? QStringLiteral("CodeCommandLine") : QStringLiteral("CodeRemoveCommandLine"));
  line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cmdLayout->addWidget(line);
  cmd->setLayout(cmdLayout);
  command->addWidget(cmd);
  card->addLayout(command);
  // link is copied into the function, so each page keeps showing its own command line, for adding
  // or for removing.
  bound_.push_back({[this, current, line, link] {
    current->setText(ToQString(vm_->CurrentCommand()));
    line->setText(ToQString(link ? vm_->CodeCommandLine() : vm_->CodeRemoveCommandLine()));
  }});
  page->addWidget(Card(card));
  page->addWidget(Label(Tr(link ? "AiLink.CodeLink.Note" : "AiLink.CodeUnlink.Note"), {"desc"}));

  page->addLayout(Footer(link, link ? &Vm::RunCodeLinkCommand : &Vm::RunCodeUnlinkCommand));
  return Panel(page);
}

QWidget* AiIntegrationWindow::BuildResult() {
  auto* page = VStack(12);
  auto* title = Label("", {"h1"});
  title->setObjectName(QStringLiteral("ResultTitle"));
  page->addWidget(title);
  // Left empty here. SyncSteps fills it, and so must not run before this screen is built.
  stepsLayout_ = VStack(10);
  page->addWidget(Card(stepsLayout_));
  auto* errorBox = new QFrame;
  StyleClass::Add(errorBox, "cmd");
  auto* errorLayout = VStack(0);
  errorLayout->setContentsMargins(8, 6, 8, 6);
  auto* error = Label("", {"mono", "muted"});
  error->setObjectName(QStringLiteral("ErrorLog"));
  error->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLayout->addWidget(error);
  errorBox->setLayout(errorLayout);
  page->addWidget(errorBox);
  auto* note = Label("", {"desc"});
  page->addWidget(note);

  auto* usageRow = new QHBoxLayout;
  usageRow->setSpacing(4);
  usageRow->addWidget(Label(Tr("AiLink.Usage"), {"desc"}, false), 0, Qt::AlignVCenter);
  auto* usageLink = Bind(new QPushButton, &Vm::OpenUsageCommand);
  usageLink->setAutoDefault(false);
  StyleClass::Add(usageLink, "link");
  usageLink->setAccessibleName(Tr("AiLink.UsageLink"));
  usageLink->setCursor(Qt::PointingHandCursor);
  auto* usageContent = new QHBoxLayout(usageLink);
  usageContent->setContentsMargins(0, 0, 0, 0);
  usageContent->setSpacing(3);
  usageContent->addWidget(Label(Tr("AiLink.UsageLink"), {"linktext"}, false));
  usageContent->addWidget(IconLabel("IconExternal", "BrandTextBrush", 11), 0, Qt::AlignVCenter);
  usageLink->setMinimumSize(usageContent->sizeHint());
  usageRow->addWidget(usageLink, 0, Qt::AlignVCenter);
  usageRow->addStretch(1);
  auto* usage = Panel(usageRow);
  page->addWidget(usage);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 12, 0, 0);
  footer->setSpacing(8);
  footer->addWidget(Bind(DialogChrome::Button("AiLink.BackToList", false, 0), &Vm::BackToHomeCommand));
  auto* copy = Bind(DialogChrome::Button("AiLink.CopyDetails", false, 0), &Vm::CopyDetailsCommand);
  footer->addWidget(copy);
  footer->addStretch(1);
  auto* close = Bind(DialogChrome::Button("Common.Close", false, 0), &Vm::CloseCommand);
  close->setMinimumWidth(80);
  footer->addWidget(close);
  page->addLayout(footer);
  // A hidden widget takes no room in its layout, so the error box, the note, the usage line and
  // the copy button leave no gap when they do not apply.
  bound_.push_back({[=, this] {
    title->setText(ToQString(vm_->ResultTitle()));
    error->setText(ToQString(vm_->ErrorLog()));
    errorBox->setVisible(vm_->ShowErrorLog());
    note->setText(ToQString(vm_->ResultNote()));
    note->setVisible(!vm_->ResultNote().empty());
    usage->setVisible(vm_->ShowUsage());
    copy->setVisible(vm_->ResultIsFailure());
  }});
  defaultButtons_.push_back(nullptr);
  return Panel(page);
}

// Rebuilds the rows from scratch instead of comparing them with the model's steps. takeAt hands
// over the item, and deleting an item does not delete its widget, so both are deleted, the widget
// first because the item is what leads to it.
void AiIntegrationWindow::SyncSteps() {
  while (QLayoutItem* item = stepsLayout_->takeAt(0)) {
    // The rows hold no controls, so nothing of them can be on the call stack.
    delete item->widget();
    delete item;
  }
  for (const auto& step : vm_->Steps()) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel* mark = nullptr;
    if (step.IsOk())
      mark = IconLabel("IconCheck", "BrandBrush", 14);
    else if (step.IsFailed())
      mark = IconLabel("IconCross", "DangerBrush", 14);
    else if (step.IsSkipped())
      mark = IconLabel("IconDash", "InkDisabledBrush", 14);
    else {
      // What is neither ok, failed nor skipped, in practice a running step, shows an ellipsis in
      // place of an icon.
      mark = Label(QStringLiteral("\u2026"), {}, false);
      mark->setFixedSize(14, 14);
      mark->setAlignment(Qt::AlignCenter);
      mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(Brushes::HexText("InkMutedBrush")));
    }
    mark->setObjectName(QStringLiteral("StepMark"));
    mark->setContentsMargins(0, 2, 0, 0);
    // Replaces the 14 by 14 size set earlier: the top margin of 2 plus the 14 pixels of the mark
    // make 16, which moves the mark down a little beside the first line of text.
    mark->setFixedSize(14, 16);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* text = VStack(2);
    text->addWidget(Label(ToQString(step.Title)));
    if (step.HasMonoDetail()) text->addWidget(Label(ToQString(*step.Detail), {"mono", "muted"}));
    if (step.HasProseDetail()) text->addWidget(Label(ToQString(*step.Detail), {"desc"}));
    row->addLayout(text, 1);
    auto* panel = Panel(row);
    stepsLayout_->addWidget(panel);
    // Counted at once by the height, not only once the event loop shows it.
    panel->show();
  }
}

// Apart from "Steps", the property's name does not matter: each change refreshes all screens. New
// bound widgets thus need no list of the properties they depend on, but the functions in bound_
// must be cheap and safe to repeat.
void AiIntegrationWindow::Sync(std::string_view property) {
  if (property == "Steps") {
    SyncSteps();
    FitHeight();
    return;
  }
  setWindowTitle(ToQString(vm_->WindowTitle()));
  // Must be in the order in which the constructor fills screens_, since the loop pairs them by
  // index.
  const bool screens[] = {vm_->IsHome(),     vm_->IsDesktopLink(), vm_->IsDesktopUnlink(),
                          vm_->IsCodeLink(), vm_->IsCodeUnlink(),  vm_->IsResult()};
  for (std::size_t i = 0; i < screens_.size(); ++i) {
    screens_[i]->setVisible(screens[i]);
    // Also clears the default mark on the pages not shown, so that Return belongs to the visible
    // page's button. Screens without a default button hold null.
    if (defaultButtons_[i] != nullptr) defaultButtons_[i]->setDefault(screens[i]);
  }
  // Runs for hidden screens too, so their texts are already up to date when they are shown.
  for (const auto& b : bound_) b.Update();
  FitHeight();
  // Once more when the changes have settled: texts that wrap anew measure
  // right only after the layout has placed them.
  QTimer::singleShot(0, this, [this] { FitHeight(); });
}

void AiIntegrationWindow::FitHeight() {
  // Widgets never shown are not styled yet, and a style (the monospaced font)
  // changes how many lines a text wraps to: style them before measuring.
  for (auto* child : findChildren<QWidget*>()) child->ensurePolished();
  // Hidden screens do not count: the height follows the one shown.
  layout()->invalidate();
  // The layout is invalidated first because it caches its size hints, and the old ones may still
  // stem from another screen or other texts.
  DialogChrome::FitHeightToContent(*this, Width);
}

// Qt can send a show event more than once for the same window; opened_ limits the first refresh to
// the first one. The timer lets this handler return before the refresh begins.
void AiIntegrationWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  QTimer::singleShot(0, this, Guarded([this] { vm_->RefreshAsync(); }));
}

// QDialog closes on Escape by itself, so the key is accepted here whether or not it closes the
// window. On the connect and disconnect pages, or while the model is busy, it does nothing.
void AiIntegrationWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Only Home and Result have a cancel button; elsewhere Back must be used.
    if ((vm_->IsHome() || vm_->IsResult()) && vm_->IsNotBusy()) Guarded([this] { vm_->CloseCommand().Execute(); })();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool AiIntegrationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mcpPathBox_) {
    // Started after the event, never inside it: the refresh disables the
    // content, which moves the focus and would start a commit within a commit.
    const auto commitLater = [this] { QTimer::singleShot(0, this, Guarded([this] { vm_->CommitMcpPathAsync(); })); };
    // Returning true swallows Return, so it commits the path and does not reach the dialog's own
    // key handling.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
      commitLater();
      return true;
    }
    // Not swallowed, unlike Return: the box must still see the loss of focus to update itself.
    if (event->type() == QEvent::FocusOut) commitLater();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace Ruvex::Gui
