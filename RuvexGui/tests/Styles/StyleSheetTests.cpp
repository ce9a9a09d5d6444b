// The style sheet's classes as they appear on screen, and the icon shapes.

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/RuvexStyle.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Testing::AreaOf;
using Testing::CountNear;
using Testing::Screenshot;

// The same widget is pictured three times, and the pixels near the danger colour are counted
// inside its own area: none at first, more than 100 with the class, none again without it. The
// counts start from zero, so a theme that used that colour elsewhere in the box would fail at the
// first check.
TEST(StyleSheet, TheStateClassInvalidDrawsAPathBoxRedOnlyWhilePresent) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* path = new QLineEdit(QStringLiteral("/books/a.xlsx"));
  StyleClass::Add(path, "path");
  layout->addWidget(path);
  window.resize(320, 80);
  const auto danger = Brushes::Color("DangerBrush");
  const QImage plain = Screenshot(window, "path-box");
  EXPECT_EQ(CountNear(plain, AreaOf(window, *path), danger, 30), 0);

  // The class arrives after the first picture, so this also proves that an existing widget is
  // restyled, not only one that had its classes from the start.
  StyleClass::Add(path, "invalid");
  const QImage invalid = Screenshot(window, "path-box-invalid");
  EXPECT_GT(CountNear(invalid, AreaOf(window, *path), danger, 30), 100);

  // Taking one class away must leave the others in place, otherwise the box would lose its path
  // look along with the red.
  StyleClass::Remove(path, "invalid");
  EXPECT_TRUE(StyleClass::Has(path, "path"));
  EXPECT_EQ(CountNear(Screenshot(window, "path-box"), AreaOf(window, *path), danger, 30), 0);
}

TEST(StyleSheet, TheCheckedSegmentIsWhiteWithBrandTextAndTheOtherIsMuted) {
  QWidget window;
  auto* outer = new QVBoxLayout(&window);
  auto* groove = new QFrame;
  StyleClass::Add(groove, "segmentGroove");
  auto* row = new QHBoxLayout(groove);
  row->setContentsMargins(0, 0, 0, 0);
  auto* first = new QRadioButton(QStringLiteral("Workbook"));
  auto* second = new QRadioButton(QStringLiteral("Folder"));
  // Both buttons end up with the groove as their parent. Radio buttons that share a parent exclude
  // each other, which the last part of the test relies on.
  for (auto* segment : {first, second}) {
    StyleClass::Add(segment, "segment");
    row->addWidget(segment);
  }
  outer->addWidget(groove);
  outer->addStretch(1);
  window.resize(360, 90);
  first->setChecked(true);
  const QImage picture = Screenshot(window, "segments");
  // The inset of 2 pixels on each side keeps the borders of the segments out of the counts.
  const QRect chosen = AreaOf(window, *first).adjusted(2, 2, -2, -2);
  const QRect other = AreaOf(window, *second).adjusted(2, 2, -2, -2);
  // A third of the area is enough for a ground, because text and corners take up the rest. Grounds
  // are matched closely (3) and text loosely (40), since antialiased glyph edges blend into what
  // lies behind them.
  EXPECT_GT(CountNear(picture, chosen, Brushes::Color("CardBrush"), 3), chosen.width() * chosen.height() / 3);
  EXPECT_GT(CountNear(picture, other, Brushes::Color("SegmentGroundBrush"), 3), other.width() * other.height() / 3);
  EXPECT_GT(CountNear(picture, chosen, Brushes::Color("BrandTextBrush"), 40), 5);
  EXPECT_EQ(CountNear(picture, other, Brushes::Color("BrandTextBrush"), 40), 0);
  EXPECT_GT(CountNear(picture, other, Brushes::Color("InkMutedBrush"), 40), 5);
  // The effect belongs to the checked segment alone; the other must have none at all.
  EXPECT_NE(first->graphicsEffect(), nullptr);
  EXPECT_EQ(second->graphicsEffect(), nullptr);

  // Checking the second button unchecks the first, and the effect has to move with the check.
  second->setChecked(true);
  EXPECT_EQ(first->graphicsEffect(), nullptr);
  EXPECT_NE(second->graphicsEffect(), nullptr);
}

TEST(StyleSheet, EveryBrushKeyOfTheSheetIsKnownAndTheProseFamilyFollowsTheLanguage) {
  const QString sheet = RuvexStyle::StyleSheet("Microsoft YaHei UI,Noto Sans CJK SC");
  // An @ in the finished sheet would be a key that was never replaced by its brush.
  EXPECT_FALSE(sheet.contains(u'@'));
  // The families go in as one comma-separated list and must come out quoted one by one, because a
  // single pair of quotes would name one family that does not exist.
  EXPECT_TRUE(sheet.contains(QStringLiteral(R"(font-family: "Microsoft YaHei UI", "Noto Sans CJK SC";)")));
  EXPECT_EQ(RuvexStyle::Palette().color(QPalette::Highlight), Brushes::Color("BrandBrush"));
}

// Each shape is drawn in a box of 48 x 48 = 2304 pixels, and the pixels more than half opaque are
// counted. More than 57 rules out an empty or broken path, fewer than 2073 a solid block.
TEST(Icons, TheCloseMarkIsTheCrossAndEveryShapeFillsPartOfItsBox) {
  EXPECT_EQ(Icons::PathData("IconClose"), Icons::PathData("IconCross"));
  for (const auto& icon : Icons::All()) {
    const QImage image = Icons::Pixmap(icon.Key, Qt::black, 48).toImage();
    int filled = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) filled += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(filled, 48 * 48 / 40) << icon.Key;
    EXPECT_LT(filled, 48 * 48 * 9 / 10) << icon.Key;
  }
  // An unknown key throws instead of giving an empty path, so a misspelt icon name cannot pass as
  // a blank icon.
  EXPECT_THROW(Icons::PathData("IconNope"), std::out_of_range);
}

}  // namespace
}  // namespace Ruvex::Gui

namespace Ruvex::Gui {
namespace {

TEST(StyleSheet, DescriptionsFollowTheProseFamilyWhenTheLanguageChanges) {
  auto& app = *static_cast<QApplication*>(QCoreApplication::instance());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* desc = new QLabel(QStringLiteral("说明文字"));
  auto* heading = new QLabel(QStringLiteral("OPTIONS"));
  StyleClass::Add(desc, "desc");
  StyleClass::Add(heading, "shead");
  layout->addWidget(heading);
  layout->addWidget(desc);
  Testing::ShowForReal(window);
  EXPECT_TRUE(desc->wordWrap());
  // Letter spacing is a real number, so it is compared with a small margin.
  EXPECT_NEAR(heading->font().letterSpacing(), 1.2, 0.02);
  EXPECT_EQ(desc->font().families().value(0), QStringLiteral("Yu Gothic UI"));
  // The window is already on screen, so the label must pick up the new family without being built
  // again.
  RuvexStyle::SetProseFamily(app, "zh");
  // Lets pending events run before the label's font is read.
  QApplication::processEvents();
  EXPECT_EQ(desc->font().families().value(0), QStringLiteral("Microsoft YaHei UI"));
  EXPECT_EQ(app.property("CjkProseFontFamily").toString().section(u',', 0, 0), QStringLiteral("Microsoft YaHei UI"));
  // The family is set on the application, which outlives this test, so it is set for English again
  // before other tests run.
  RuvexStyle::SetProseFamily(app, "en");
}

}  // namespace
}  // namespace Ruvex::Gui
