// The main window's looks on the test's X server: its height as rows come
// and go, its badges, the Run button, what disabled controls look like, the
// marks it draws, the titles the X server shows, and every text whole at the
// narrowest width in each language. The pictures are saved for people to
// look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/MainWindow.h"
#include "RuvexGui/Views/SettingsDialogWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

namespace fs = std::filesystem;
using Testing::AreaOf;
using Testing::CountNear;
using Testing::Screenshot;
using Testing::ShowForReal;

std::string MainFixture(std::string_view name) {
  return fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "main" / name).string();
}

template <class T>
T& Child(QWidget& window, const char* name) {
  auto* found = window.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
  return *found;
}

// A main window whose settings say the licence was agreed to and the update
// check is off, so that showing it starts nothing; its work folder is private.
struct Shown {
  Testing::TempFolder Temp;
  std::unique_ptr<MainViewModel> Vm;
  std::unique_ptr<MainWindow> Window;

  explicit Shown(QSize size = {MainWindow::InitialWidth, MainWindow::InitialHeight}) {
    UseCase::Settings::AppSettings settings;
    settings.WorkDirBase = Temp / "work";
    settings.AgreedEulaVersion = settings.LastNoticeVersion = "9999.0.0";
    settings.CheckUpdates = false;
    settings.WindowWidth = size.width();
    settings.WindowHeight = size.height();
    UseCase::Settings::SettingsStore(Temp / "settings.json").Save(settings);
    Vm = std::make_unique<MainViewModel>(UseCase::Settings::SettingsStore(Temp / "settings.json"));
    Vm->OpenFile = [](const std::string&) {};
    Window = std::make_unique<MainWindow>();
    Window->SetDataContext(Vm.get());
    ShowForReal(*Window);
  }
  ~Shown() {
    Window->close();
    UseCase::WorkFolders::SetRoot(std::nullopt);
  }

  void Click(const char* name) {
    QTest::mouseClick(&Child<QAbstractButton>(*Window, name), Qt::LeftButton);
    Settle();
  }
  // Lets the X server apply a resize and the layouts follow it.
  void Settle() {
    QTest::qWait(20);
    QApplication::processEvents();
  }
  void SetTargets() { Vm->DropTargetsAsync(TargetSlot::A, {MainFixture("a.xlsx"), MainFixture("b.xlsx")}); }
  int ConsoleHeight() { return Child<QWidget>(*Window, "ResultRow").height(); }
};

// A point of the picture, as a colour.
QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

bool Near(const QColor& a, const QColor& b, int tolerance = 24) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(MainWindowLayout, RowsThatComeAndGoLeaveTheConsoleAndTheWindowAsTheyWere) {
  Shown s;
  auto& window = *s.Window;
  const int start = window.height();
  const int console = s.ConsoleHeight();
  ASSERT_EQ(start, MainWindow::InitialHeight);
  for (int cycle = 0; cycle < 2; ++cycle) {
    s.Click("ThreeWayButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.height() > start; }, 5000)) << cycle;
    s.Settle();
    EXPECT_EQ(s.ConsoleHeight(), console) << cycle;
    s.Click("TwoWayButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.height() == start; }, 5000)) << cycle << ": " << window.height();
    s.Settle();
    EXPECT_EQ(s.ConsoleHeight(), console) << cycle;
  }
  for (int cycle = 0; cycle < 2; ++cycle) {
    s.Click("SettingsToggle");
    s.Click("SettingsToggle");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.height() == start; }, 5000)) << window.height();
    EXPECT_EQ(s.ConsoleHeight(), console);
  }
}

// Each side badge is rounded, the origin's in its own darker green.
TEST(MainWindowLayout, TheSideBadgesHaveRoundCorners) {
  Shown s;
  s.Click("ThreeWayButton");
  const QImage picture = Screenshot(*s.Window, "main-badges");
  for (const auto& [name, color] :
       {std::pair{"BadgeO", QColor(0x10, 0x3D, 0x25)}, std::pair{"BadgeA", Brushes::Color("BrandBrush")},
        std::pair{"BadgeB", Brushes::Color("BrandBrush")}}) {
    const QRect badge = AreaOf(*s.Window, Child<QWidget>(*s.Window, name));
    EXPECT_EQ(badge.size(), QSize(28, 28)) << name;
    EXPECT_TRUE(Near(At(picture, badge.left() + 3, badge.center().y()), color, 8)) << name;
    EXPECT_TRUE(Near(At(picture, badge.left() + 14, badge.top() + 1), color, 8)) << name;
    // Radius 8: the very corners show the card behind the badge.
    for (const QPoint corner : {badge.topLeft(), badge.topRight(), badge.bottomLeft(), badge.bottomRight()})
      EXPECT_TRUE(Near(At(picture, corner.x(), corner.y()), Brushes::Color("CardBrush"), 40))
          << name << " " << corner.x() << "," << corner.y() << " "
          << At(picture, corner.x(), corner.y()).name().toStdString();
  }
}

// The Run button fills its column and no more: its rounded right side shows.
TEST(MainWindowLayout, TheRunButtonIsWholeInsideItsColumn) {
  Shown s;
  s.SetTargets();
  auto& execute = Child<QPushButton>(*s.Window, "ExecuteButton");
  auto& column = Child<QWidget>(*s.Window, "ActionColumn");
  EXPECT_EQ(column.width(), 108);
  EXPECT_LE(execute.sizeHint().width(), column.width());
  EXPECT_EQ(execute.geometry().left(), 0);
  EXPECT_EQ(execute.width(), column.width());
  const QImage picture = Screenshot(*s.Window, "main-run-button");
  const QRect area = AreaOf(*s.Window, execute);
  const QColor brand = Brushes::Color("BrandBrush");
  EXPECT_TRUE(Near(At(picture, area.right() - 1, area.center().y()), brand, 8));
  EXPECT_TRUE(Near(At(picture, area.left() + 1, area.center().y()), brand, 8));
  for (const QPoint corner : {area.topRight(), area.bottomRight(), area.topLeft(), area.bottomLeft()})
    EXPECT_TRUE(Near(At(picture, corner.x(), corner.y()), Brushes::Color("WindowGroundBrush"), 30))
        << corner.x() << "," << corner.y();
  // Nothing of the button lies beyond the window's right margin.
  EXPECT_LE(area.right(), s.Window->width() - 14 - 1);
}

TEST(MainWindowLayout, DisabledControlsLookDisabled) {
  Shown s;
  auto& window = *s.Window;
  auto& edit = Child<QPushButton>(window, "EditPairingButton");
  // The edit-pairing mark: full brand green while it can be used, faded to
  // 35 % with no targets and in three-way mode (no darker than 170 then).
  const auto ink = [&](const QImage& picture) { return Testing::CountDark(picture, AreaOf(window, edit), 170); };
  const QImage empty = Screenshot(window, "main-disabled-no-targets");
  EXPECT_FALSE(edit.isEnabled());
  EXPECT_EQ(ink(empty), 0);
  s.SetTargets();
  ASSERT_TRUE(edit.isEnabled());
  const QImage ready = Screenshot(window, "main-enabled-targets");
  EXPECT_GT(ink(ready), 15);
  EXPECT_GT(CountNear(ready, AreaOf(window, edit), Brushes::Color("BrandBrush"), 50), 5);
  s.Click("ThreeWayButton");
  EXPECT_FALSE(edit.isEnabled());
  const QImage threeWay = Screenshot(window, "main-disabled-three-way");
  EXPECT_EQ(ink(threeWay), 0);
  // Yet the faded mark is still there.
  EXPECT_GT(Testing::CountDark(threeWay, AreaOf(window, edit), 235), 15);
  s.Click("TwoWayButton");

  // While a run is busy: the dialog buttons of the settings pane and the
  // mode segments fade; seen at the moment the run starts.
  s.Click("SettingsToggle");
  auto& advanced = Child<QPushButton>(window, "SettingsDetailsButton");
  auto& ai = Child<QPushButton>(window, "AiLinkButton");
  auto& folders = Child<QRadioButton>(window, "FolderModeButton");
  const QColor linkText = Brushes::Color("BrandTextBrush"), muted = Brushes::Color("InkMutedBrush");
  const QImage idle = window.grab().toImage();
  for (QWidget* button : {static_cast<QWidget*>(&advanced), static_cast<QWidget*>(&ai)})
    EXPECT_GT(CountNear(idle, AreaOf(window, *button), linkText, 30), 10);
  const int mutedIdle = CountNear(idle, AreaOf(window, folders), muted, 20);
  EXPECT_GT(mutedIdle, 10);
  QImage busy;
  const auto token = s.Vm->SubscribeChanged([&](std::string_view property) {
    if (property == "IsBusy" && s.Vm->IsBusy() && busy.isNull()) busy = window.grab().toImage();
  });
  QTest::mouseClick(&Child<QPushButton>(window, "ExecuteButton"), Qt::LeftButton);
  s.Vm->Unsubscribe(token);
  ASSERT_FALSE(busy.isNull());
  Testing::SavePicture(busy, "main-disabled-busy");
  for (QWidget* button : {static_cast<QWidget*>(&advanced), static_cast<QWidget*>(&ai)}) {
    EXPECT_EQ(CountNear(busy, AreaOf(window, *button), linkText, 30), 0);
    EXPECT_GT(CountNear(busy, AreaOf(window, *button), Brushes::Color("InkDisabledBrush"), 20), 10);
  }
  EXPECT_LT(CountNear(busy, AreaOf(window, folders), muted, 20), mutedIdle / 2);
}

// The small marks of the window, drawn from their shapes rather than glyphs.
TEST(MainWindowLayout, TheMarksAreDrawn) {
  Shown s;
  auto& window = *s.Window;
  s.Click("SettingsToggle");
  s.Click("SettingsToggle");
  const QImage closed = Screenshot(window, "main-marks");
  // The grip's handle: a bar 48 by 4 in the field-border grey.
  const QRect grip = AreaOf(window, Child<QWidget>(window, "Grip"));
  EXPECT_GT(CountNear(closed, QRect(grip.center().x() - 30, grip.top(), 60, grip.height()),
                      Brushes::Color("FieldBorderBrush"), 6),
            120);
  // The three-way guide: a grey circle with a white question mark.
  const QRect help = AreaOf(window, Child<QWidget>(window, "ThreeWayHelpButton"));
  EXPECT_GT(CountNear(closed, help, QColor(0xA7, 0xB0, 0xAB), 8), 100);
  EXPECT_GT(CountNear(closed, help, Qt::white, 30), 8);
  // The edit-pairing mark is the shape, not a text.
  EXPECT_TRUE(Child<QPushButton>(window, "EditPairingButton").text().isEmpty());
  // The empty console shows its watermark.
  auto& console = Child<QPlainTextEdit>(window, "ResultBox");
  EXPECT_EQ(console.placeholderText(), Tr("Main.Result.Watermark"));
  EXPECT_GT(CountNear(closed, AreaOf(window, console), Brushes::Color("InkMutedBrush"), 40), 20);
  // The toggle's mark is turned a quarter: "》" points down, so its ink is
  // wider than high; open, "《" points up.
  const auto inkBox = [&](const QImage& picture) {
    const QRect area = AreaOf(window, Child<QWidget>(window, "SettingsToggle")).adjusted(2, 2, -2, -2);
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(picture.pixel(x, y)) < 150) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect down = inkBox(closed);
  EXPECT_GT(down.width(), down.height());
  s.Click("SettingsToggle");
  const QImage open = Screenshot(window, "main-marks-open");
  const QRect up = inkBox(open);
  EXPECT_GT(up.width(), up.height());
  // "Compare macros, etc." has its information mark with the tool tip.
  auto& info = Child<QLabel>(window, "CompareExtrasInfo");
  EXPECT_EQ(info.toolTip(), Tr("Settings.CompareExtras.Tip"));
  EXPECT_GT(CountNear(open, AreaOf(window, info), QColor(0xA7, 0xB0, 0xAB), 8), 20);
  EXPECT_GT(AreaOf(window, info).left(), AreaOf(window, Child<QCheckBox>(window, "CompareExtrasBox")).right() - 4);
  // A segment chosen by a click shows no focus ring; one reached by the
  // keyboard does.
  s.Click("ThreeWayButton");
  auto& threeWay = Child<QRadioButton>(window, "ThreeWayButton");
  EXPECT_FALSE(StyleClass::Has(&threeWay, "focusVisible"));
  threeWay.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(StyleClass::Has(&threeWay, "focusVisible"));
  Child<QRadioButton>(window, "TwoWayButton").setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(StyleClass::Has(&threeWay, "focusVisible"));
}

// Qt adds nothing to a window's title.
TEST(MainWindowLayout, TitlesAreExactlyTheirTexts) {
  Shown s;
  const QString title = s.Window->windowTitle();
  EXPECT_TRUE(title.startsWith(QStringLiteral("Ruvex  -  v"))) << title.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Testing::ServerTitle(*s.Window).isEmpty(); }, 5000));
  EXPECT_EQ(Testing::ServerTitle(*s.Window).toStdString(), title.toStdString());
  SettingsDialogWindow dialog(*s.Vm, s.Window.get());
  ShowForReal(dialog);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Testing::ServerTitle(dialog).isEmpty(); }, 5000));
  EXPECT_EQ(Testing::ServerTitle(dialog).toStdString(), "Advanced settings");
  dialog.close();
}

// The segments of one groove side by side, each as wide as it asks.
void ExpectSegmentsWhole(QWidget& window, const std::string& where) {
  for (const char* groove : {"ModeGroove", "WayGroove"}) {
    const auto segments = Child<QWidget>(window, groove).findChildren<QRadioButton*>();
    ASSERT_FALSE(segments.isEmpty()) << groove;
    for (int i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i]->width(), segments[i]->sizeHint().width()) << where << " " << groove << " " << i;
      EXPECT_GE(segments[i]->width(), 64) << where;
      if (i > 0) {
        EXPECT_LT(segments[i - 1]->geometry().right(), segments[i]->geometry().left()) << where;
      }
    }
  }
}

void ExpectNothingClipped(QWidget& window, int width, const std::string& where) {
  // The texts fit without the window having to grow.
  EXPECT_EQ(window.minimumWidth(), MainWindow::MinimumWidth) << where;
  EXPECT_EQ(window.width(), width) << where;
  for (const auto& clipped : Testing::ClippedTexts(window)) ADD_FAILURE() << where << ": " << clipped;
  ExpectSegmentsWhole(window, where);
}

// From the narrowest width up, every label and button gets the room its text
// needs, in every language and in every state of the window.
TEST(MainWindowLayout, NothingIsCutAtTheNarrowestWidthInAnyLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    Testing::ScopedLook look(language);
    Shown s;
    auto& window = *s.Window;
    for (const int width : {MainWindow::InitialWidth, MainWindow::MinimumWidth}) {
      window.resize(width, window.height());
      ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == width; }, 5000)) << window.width();
      s.Settle();
      const std::string name = "main-" + language + "-" + std::to_string(width);
      ExpectNothingClipped(window, width, name + " two-way");
      Screenshot(window, name + "-two-way");
      s.Click("ThreeWayButton");
      ExpectNothingClipped(window, width, name + " three-way");
      Screenshot(window, name + "-three-way");
      s.Click("SettingsToggle");
      ExpectNothingClipped(window, width, name + " settings");
      Screenshot(window, name + "-settings");
      s.Click("SettingsToggle");
      s.Click("TwoWayButton");
    }
    // It cannot be made narrower.
    window.resize(500, window.height());
    s.Settle();
    EXPECT_EQ(window.width(), MainWindow::MinimumWidth);
  }
}

}  // namespace
}  // namespace Ruvex::Gui
