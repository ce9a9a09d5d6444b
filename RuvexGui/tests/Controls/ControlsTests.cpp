#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "RuvexGui/Controls/BulletText.h"
#include "RuvexGui/Controls/CollapsibleHeightGrid.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Line = BulletText::Line;

TEST(BulletText, HyphenSpaceLinesBecomeItemsAndEveryOtherLineStaysWhole) {
  EXPECT_EQ(BulletText::Parse("plain\r\n- item\n-dash"),
            (std::vector<Line>{{"plain", false}, {"item", true}, {"-dash", false}}));
  EXPECT_EQ(BulletText::Parse("one\n"), (std::vector<Line>{{"one", false}, {"", false}}));
  EXPECT_EQ(BulletText::Parse("-\n  - indented\n- "),
            (std::vector<Line>{{"-", false}, {"  - indented", false}, {"", true}}));
  EXPECT_TRUE(BulletText::Parse(std::nullopt).empty());
  EXPECT_TRUE(BulletText::Parse("").empty());
  EXPECT_EQ(BulletText::Parse("a\r\rb"), (std::vector<Line>{{"a\r\rb", false}}));
}

TEST(BulletText, SettingTheTextRebuildsTheChildrenAndNoneClearsThem) {
  BulletText panel;
  panel.SetText("Sent when:\n- the program fails\n- you agreed");
  const auto labels = panel.findChildren<QLabel*>();
  QStringList texts;
  for (auto* label : labels) texts.append(label->text());
  EXPECT_EQ(texts.count(QStringLiteral("\u2022")), 2);
  EXPECT_TRUE(texts.contains(QStringLiteral("the program fails")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Sent when:")));
  panel.SetText(std::nullopt);
  QApplication::processEvents();
  EXPECT_TRUE(panel.findChildren<QLabel*>().isEmpty());
}

TEST(CollapsibleHeightGrid, ItTakesOnlyTheHeightTheRestOfTheLayoutLeaves) {
  // Content far taller than the window.
  auto build = [](QWidget& window, int gridStretch, int otherStretch) {
    auto* layout = new QGridLayout(&window);
    auto* other = new QLabel(QStringLiteral("Targets"));
    auto* grid = new CollapsibleHeightGrid;
    auto* tall = new QLabel(QStringLiteral("log\n").repeated(200));
    grid->Grid()->addWidget(tall, 0, 0);
    layout->addWidget(other, 0, 0);
    layout->addWidget(grid, 1, 0);
    layout->setRowStretch(0, otherStretch);
    layout->setRowStretch(1, gridStretch);
    window.resize(300, 240);
    return std::pair{grid, other};
  };
  QWidget starRow;
  auto [grid, other] = build(starRow, 1, 0);
  Testing::ShowForReal(starRow);
  EXPECT_EQ(starRow.height(), 240);
  EXPECT_EQ(grid->sizeHint().height(), 0);
  EXPECT_GT(grid->height(), 120);
  EXPECT_LE(grid->geometry().bottom(), starRow.height());
  EXPECT_EQ(grid->Grid()->itemAt(0)->widget()->height(), grid->height());

  QWidget autoRow;
  auto [collapsed, targets] = build(autoRow, 0, 1);
  Testing::ShowForReal(autoRow);
  EXPECT_EQ(autoRow.height(), 240);
  EXPECT_EQ(collapsed->height(), 0);
  EXPECT_GT(targets->height(), 150);
}

}  // namespace
}  // namespace Ruvex::Gui
