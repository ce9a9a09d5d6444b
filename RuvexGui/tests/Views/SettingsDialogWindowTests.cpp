// The settings dialog on the test's X server, in each language: every text
// whole, the marks drawn from their shapes, the muted restart hint, and the
// tool tips that list their details as bullets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "RuvexGui/Controls/BulletText.h"
#include "RuvexGui/Controls/BulletToolTip.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/SettingsDialogWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Testing::AreaOf;
using Testing::CountNear;
using Testing::Screenshot;

// The main view model the dialog binds, on a settings file of its own.
struct Bound {
  Testing::TempFolder Temp;
  std::unique_ptr<MainViewModel> Vm;
  explicit Bound(const std::string& language = "en") {
    UseCase::Settings::AppSettings settings;
    settings.AppLocale = language;
    settings.WorkDirBase = Temp / "work";
    UseCase::Settings::SettingsStore(Temp / "settings.json").Save(settings);
    Vm = std::make_unique<MainViewModel>(UseCase::Settings::SettingsStore(Temp / "settings.json"));
  }
  ~Bound() { UseCase::WorkFolders::SetRoot(std::nullopt); }
};

TEST(SettingsDialogWindow, EveryTextIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    Testing::ScopedLook look(language);
    Bound bound(language);
    SettingsDialogWindow dialog(*bound.Vm);
    Screenshot(dialog, "settings-" + language);
    // As wide as it is meant to be unless a language needs more; never cut.
    EXPECT_GE(dialog.width(), SettingsDialogWindow::Width) << language;
    for (const auto& clipped : Testing::ClippedTexts(dialog)) ADD_FAILURE() << language << ": " << clipped;
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("CloseButton"))->text(), Tr("Common.Close"));
    dialog.close();
  }
}

TEST(SettingsDialogWindow, TheMarksAreShapesAndTheHintIsMuted) {
  Testing::ScopedLook look("en");
  Bound bound;
  SettingsDialogWindow dialog(*bound.Vm);
  const QImage picture = Screenshot(dialog, "settings-marks");
  const auto marks = dialog.findChildren<QLabel*>(QStringLiteral("InfoMark"));
  ASSERT_EQ(marks.size(), 2);
  for (auto* mark : marks) {
    EXPECT_TRUE(mark->text().isEmpty());
    EXPECT_EQ(mark->size(), QSize(18, 18));
    EXPECT_GT(CountNear(picture, AreaOf(dialog, *mark), QColor(0xA7, 0xB0, 0xAB), 8), 20);
  }
  // "Learn more" with the open-elsewhere mark, in the brand's text colour.
  auto* external = dialog.findChild<QLabel*>(QStringLiteral("ExternalMark"));
  ASSERT_NE(external, nullptr);
  EXPECT_GT(Testing::CountDark(picture, AreaOf(dialog, *external), 170), 8);
  int green = 0;  // the thin strokes blend with the ground, but stay green
  const QRect mark = AreaOf(dialog, *external);
  for (int y = mark.top(); y <= mark.bottom(); ++y)
    for (int x = mark.left(); x <= mark.right(); ++x)
      if (const QColor pixel = picture.pixelColor(x, y); pixel.green() - pixel.red() > 25) ++green;
  EXPECT_GT(green, 8);
  auto* link = dialog.findChild<QPushButton*>(QStringLiteral("ErrorPolicyLink"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->accessibleName(), Tr("SettingsDlg.SendError.Details"));
  EXPECT_FALSE(link->text().contains(QChar(0x2197)));
  // The restart hint is muted: none of its ink is as dark as ordinary text.
  auto* hint = dialog.findChild<QLabel*>(QStringLiteral("RestartHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_GT(CountNear(picture, AreaOf(dialog, *hint), Brushes::Color("InkMutedBrush"), 30), 20);
  EXPECT_EQ(Testing::CountDark(picture, AreaOf(dialog, *hint), 80), 0);
}

// The two information marks show their details as a bulleted list while the
// pointer rests on them.
TEST(SettingsDialogWindow, InformationTipsListTheirDetailsAsBullets) {
  Testing::ScopedLook look("en");
  Bound bound;
  SettingsDialogWindow dialog(*bound.Vm);
  Testing::ShowForReal(dialog);
  const auto marks = dialog.findChildren<QLabel*>(QStringLiteral("InfoMark"));
  ASSERT_EQ(marks.size(), 2);
  const std::string_view keys[] = {"SettingsDlg.SendError.Tip", "Settings.TidyPaintedBooks.Tip"};
  for (int i = 0; i < 2; ++i) {
    auto* tip = marks[i]->findChild<BulletToolTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Popup(), nullptr);
    const QPoint at(9, 9);
    QHelpEvent help(QEvent::ToolTip, at, marks[i]->mapToGlobal(at));
    QApplication::sendEvent(marks[i], &help);
    ASSERT_NE(tip->Popup(), nullptr) << keys[i];
    Testing::ShowForReal(*tip->Popup());
    EXPECT_EQ(tip->Content()->Text(), Localization::Loc::Get(keys[i]));
    const auto lines = BulletText::Parse(Localization::Loc::Get(keys[i]));
    int bullets = 0;
    for (auto* label : tip->Content()->findChildren<QLabel*>()) bullets += label->text() == QStringLiteral("\u2022");
    int items = 0;
    for (const auto& line : lines) items += line.IsItem;
    EXPECT_EQ(bullets, items) << keys[i];
    EXPECT_LE(tip->Popup()->width(), BulletToolTip::MaxWidth);
    // A tool tip's window bypasses the window manager: its own rendering is its picture.
    Testing::SavePicture(tip->Popup()->grab().toImage(), "settings-tip-" + std::to_string(i + 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(marks[i], &leave);
    EXPECT_EQ(tip->Popup(), nullptr);
  }
  // The tidy tip lists what the option does, item by item.
  const auto tidy = BulletText::Parse(Localization::Loc::Get("Settings.TidyPaintedBooks.Tip"));
  EXPECT_GE(std::count_if(tidy.begin(), tidy.end(), [](const auto& line) { return line.IsItem; }), 3);
}

}  // namespace
}  // namespace Ruvex::Gui
