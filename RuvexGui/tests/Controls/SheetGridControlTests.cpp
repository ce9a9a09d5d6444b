// The sheet grid of the alignment editor, on the test's X server: its sizes
// as computed from the sheet, hit-testing of every band, weight clicks, header
// drops between the two grids (accepted, refused by target, refused by the
// model), the header menu, and scrolling limits.

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "RuvexGui/Controls/SheetGridControl.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/TestSheets.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Axis = SheetGridControl::Axis;
using Side = SheetGridControl::Side;
using Region = SheetGridControl::Region;
using Hit = SheetGridControl::Hit;
using Testing::AddressSheet;
using Testing::TextAt;
using Testing::TextSheet;

// Two grids side by side on one model, as the alignment window holds them.
struct GridPair {
  explicit GridPair(std::shared_ptr<const Core::Model::Sheet> a, std::shared_ptr<const Core::Model::Sheet> b,
                    bool rowGaps = true, bool columnGaps = true)
      : vm(std::move(a), std::move(b), {}, rowGaps, columnGaps) {
    host.resize(900, 420);
    gridA = new SheetGridControl(&host);
    gridB = new SheetGridControl(&host);
    gridA->setGeometry(0, 0, 440, 420);
    gridB->setGeometry(450, 0, 440, 420);
    gridA->Attach(&vm, Side::A);
    gridB->Attach(&vm, Side::B);
    for (SheetGridControl* grid : {gridA, gridB})
      QObject::connect(grid, &SheetGridControl::AdjustRejected, [this](const QString& text) { rejected << text; });
  }
  GridPair() : GridPair(AddressSheet("Left", 12, 6), AddressSheet("Right", 12, 6)) {}

  SheetAdjustEditViewModel vm;
  QWidget host;
  SheetGridControl* gridA;
  SheetGridControl* gridB;
  QStringList rejected;
};

QPoint CentreOf(const QRectF& rect) { return rect.center().toPoint(); }

// Drags the header (axis, index) of `from` over `to` at `at` and drops it there,
// the way the toolkit delivers the events. Returns whether the move was accepted.
bool DropHeader(SheetGridControl& from, Axis axis, int index, SheetGridControl& to, QPoint at) {
  QMimeData data;
  data.setData(QString::fromLatin1(SheetGridControl::DragFormat),
               SheetGridControl::DragText(from.GridSide(), axis, index));
  const bool accepted = Testing::SendDragOver(*to.viewport(), data, at, Qt::LinkAction);
  Testing::SendDrop(*to.viewport(), data, at, Qt::LinkAction);
  return accepted;
}

QMenu* OpenHeaderMenu(SheetGridControl& grid, Axis axis, int index) {
  QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, CentreOf(grid.HeaderCellRect(axis, index)));
  QMenu* menu = grid.findChild<QMenu*>();
  return menu;
}

TEST(SheetGridControl, RowNumberHeaderFollowsTheDigitsOfTheRowCount) {
  for (const auto& [rows, width] : std::vector<std::pair<int, double>>{{0, 21}, {9, 21}, {100, 35}, {10000, 49}})
    EXPECT_EQ(SheetGridControl::RowNumberWidthFor(rows), width) << rows;
  GridPair pair(TextSheet("A", {{8, 0, "x"}}), TextSheet("B", {{99, 0, "y"}}));
  EXPECT_EQ(pair.gridA->RowNumberHeaderWidth(), 21);
  EXPECT_EQ(pair.gridB->RowNumberHeaderWidth(), 35);
  EXPECT_DOUBLE_EQ(pair.gridB->Extent().height(), 20 * 100 + 38);
}

TEST(SheetGridControl, ColumnWidthsFollowTheWidestContent) {
  GridPair pair(TextSheet("A", {{0, 0, "abcdefghij"},
                                {3, 0, "short"},
                                {0, 2, "\u65e5\u672c\u8a9e\u306e\u30b7\u30fc"},
                                {1, 3, std::string(100, 'w')},
                                {2, 4, ""}}),
                AddressSheet("B", 1, 1));
  const auto& grid = *pair.gridA;
  EXPECT_DOUBLE_EQ(grid.ColumnWidth(0), 74);
  EXPECT_DOUBLE_EQ(grid.ColumnWidth(1), 36);  // no text at all
  EXPECT_NEAR(grid.ColumnWidth(2), 82.68, 1e-9);
  EXPECT_DOUBLE_EQ(grid.ColumnWidth(3), 240);
  EXPECT_DOUBLE_EQ(grid.ColumnWidth(4), 36);  // empty text
  EXPECT_NEAR(grid.Extent().width(), 36 + 21 + 74 + 36 + 82.68 + 240 + 36, 1e-9);
}

TEST(SheetGridControl, HitTestingFindsStripsHeadersAndNothingElsewhere) {
  GridPair pair;
  const auto& grid = *pair.gridA;
  const double left = grid.CellsLeft();                                           // 36 + 28 for 12 rows
  EXPECT_EQ(grid.HitTest({left + 40, 17}), (Hit{Region::ColumnWeightStrip, 1}));  // column A is 36 wide
  EXPECT_EQ(grid.HitTest({left + 40, 18}), (Hit{Region::ColumnHeader, 1}));
  EXPECT_EQ(grid.HitTest({10, 38 + 20 * 2 + 5}), (Hit{Region::RowWeightStrip, 2}));
  EXPECT_EQ(grid.HitTest({40, 38 + 20 * 2 + 5}), (Hit{Region::RowHeader, 2}));
  EXPECT_EQ(grid.HitTest({10, 10}), Hit{});                 // corner
  EXPECT_EQ(grid.HitTest({40, 38 + 20 * 12 + 1}), Hit{});   // below the last row
  EXPECT_EQ(grid.HitTest({left + 36 * 6 + 1, 25}), Hit{});  // right of the last column
  EXPECT_EQ(grid.HitTest({left + 5, 38 + 5}), Hit{});       // a cell

  GridPair empty(TextSheet("A", {}), TextSheet("B", {}));
  for (const QPointF point : {QPointF(5, 5), QPointF(5, 50), QPointF(60, 10), QPointF(100, 100)})
    EXPECT_EQ(empty.gridA->HitTest(point), Hit{});
  const QImage picture = Testing::Screenshot(empty.host, "sheet-grid-empty");
  EXPECT_EQ(Testing::CountDark(picture, Testing::AreaOf(empty.host, *empty.gridA)), 0);
}

TEST(SheetGridControl, AClickOnAWeightStripCyclesThatLine) {
  GridPair pair;
  Testing::ShowForReal(pair.host);
  auto* grid = pair.gridA;
  const QPoint strip = CentreOf(grid->WeightStripRect(Axis::Row, 3));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, strip);
  EXPECT_EQ(pair.vm.WeightOf(Axis::Row, Side::A, 3), WeightLevel::Emphasized);
  EXPECT_EQ(pair.vm.WeightOf(Axis::Row, Side::B, 3), WeightLevel::Normal);
  QTest::mouseClick(pair.gridB->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CentreOf(pair.gridB->WeightStripRect(Axis::Column, 1)));
  QTest::mouseClick(pair.gridB->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CentreOf(pair.gridB->WeightStripRect(Axis::Column, 1)));
  EXPECT_EQ(pair.vm.WeightOf(Axis::Column, Side::B, 1), WeightLevel::Deemphasized);

  const QImage picture = Testing::Screenshot(pair.host, "sheet-grid-weights");
  const QRect rowStrip =
      grid->WeightStripRect(Axis::Row, 3).toRect().translated(grid->viewport()->mapTo(&pair.host, QPoint()));
  EXPECT_GT(Testing::CountNear(picture, rowStrip, QColor(0x21, 0x73, 0x46)), 200);
  const QRect columnStrip = pair.gridB->WeightStripRect(Axis::Column, 1)
                                .toRect()
                                .translated(pair.gridB->viewport()->mapTo(&pair.host, QPoint()));
  EXPECT_GT(Testing::CountNear(picture, columnStrip, QColor(0xB3, 0xBA, 0xB5)), 200);

  for (int i = 0; i < 2; ++i) QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, strip);
  EXPECT_TRUE(pair.vm.Weights(Axis::Row, Side::A).empty());
}

TEST(SheetGridControl, AHeaderDroppedOnTheOtherGridPinsBothLinesWithBadgeOne) {
  GridPair pair;
  Testing::ShowForReal(pair.host);
  auto& a = *pair.gridA;
  auto& b = *pair.gridB;
  // Refused targets: the other axis, the same grid.
  EXPECT_FALSE(DropHeader(a, Axis::Row, 2, b, CentreOf(b.HeaderCellRect(Axis::Column, 2))));
  EXPECT_FALSE(DropHeader(a, Axis::Row, 2, a, CentreOf(a.HeaderCellRect(Axis::Row, 4))));
  EXPECT_TRUE(pair.vm.RowPins().empty());

  EXPECT_TRUE(DropHeader(a, Axis::Row, 2, b, CentreOf(b.HeaderCellRect(Axis::Row, 4))));
  EXPECT_EQ(pair.vm.RowPins(), (SheetAdjustEditViewModel::PinList{{2, 4}}));
  EXPECT_EQ(pair.vm.RowPinOrdinal(Side::A, 2), 1);
  EXPECT_EQ(pair.vm.RowPinOrdinal(Side::B, 4), 1);
  EXPECT_FALSE(b.DropTarget().has_value());
  EXPECT_TRUE(pair.rejected.isEmpty());
  // A pinned row takes no further drop; B's column dropped on A pins columns.
  EXPECT_FALSE(DropHeader(a, Axis::Row, 7, b, CentreOf(b.HeaderCellRect(Axis::Row, 4))));
  EXPECT_TRUE(DropHeader(b, Axis::Column, 3, a, CentreOf(a.HeaderCellRect(Axis::Column, 1))));
  EXPECT_EQ(pair.vm.ColumnPins(), (SheetAdjustEditViewModel::PinList{{1, 3}}));

  const QImage picture = Testing::Screenshot(pair.host, "sheet-grid-pinned");
  const QColor badge(0x1A, 0x5C, 0x38);
  for (auto [grid, axis, index] : {std::tuple{&a, Axis::Row, 2}, std::tuple{&b, Axis::Row, 4},
                                   std::tuple{&a, Axis::Column, 1}, std::tuple{&b, Axis::Column, 3}}) {
    const QRect cell =
        grid->HeaderCellRect(axis, index).toRect().translated(grid->viewport()->mapTo(&pair.host, QPoint()));
    EXPECT_GT(Testing::CountNear(picture, cell, badge, 10), 40) << static_cast<int>(axis) << " " << index;
  }
  // Both badges of the first pin carry the number 1 in white.
  const QRect badgeA = a.HeaderCellRect(Axis::Row, 2).toRect().translated(a.viewport()->mapTo(&pair.host, QPoint()));
  EXPECT_GT(Testing::CountNear(picture, badgeA, Qt::white, 40), 3);
}

TEST(SheetGridControl, ACrossingDropIsRefusedWithTheModelsText) {
  Testing::ScopedLanguage english("en");
  GridPair pair;
  Testing::ShowForReal(pair.host);
  ASSERT_EQ(pair.vm.TryAddRowPin(2, 4), std::nullopt);
  DropHeader(*pair.gridA, Axis::Row, 5, *pair.gridB, CentreOf(pair.gridB->HeaderCellRect(Axis::Row, 1)));
  EXPECT_EQ(pair.vm.RowPins(), (SheetAdjustEditViewModel::PinList{{2, 4}}));
  ASSERT_EQ(pair.rejected.size(), 1);
  EXPECT_TRUE(pair.rejected[0].startsWith(QStringLiteral("The row pins cross"))) << pair.rejected[0].toStdString();
}

TEST(SheetGridControl, AHeaderPressStartsADragOnlyWhereAPinCouldGo) {
  GridPair pair(AddressSheet("A", 12, 6), AddressSheet("B", 12, 6), /*rowGaps=*/false, /*columnGaps=*/true);
  Testing::ShowForReal(pair.host);
  QStringList started;
  pair.gridA->SetDragStarter([&started](SheetGridControl&, QMimeData* data) {
    started << QString::fromLatin1(data->data(QString::fromLatin1(SheetGridControl::DragFormat)));
    delete data;
  });
  QTest::mouseClick(pair.gridA->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CentreOf(pair.gridA->HeaderCellRect(Axis::Row, 2)));
  EXPECT_TRUE(started.isEmpty());  // row gaps off
  QTest::mouseClick(pair.gridA->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CentreOf(pair.gridA->HeaderCellRect(Axis::Column, 4)));
  EXPECT_EQ(started, QStringList{QStringLiteral("0|1|4")});

  QMenu* menu = OpenHeaderMenu(*pair.gridA, Axis::Row, 2);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  menu->close();
  QApplication::processEvents();
  // The weight strips still cycle.
  QTest::mouseClick(pair.gridA->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CentreOf(pair.gridA->WeightStripRect(Axis::Row, 2)));
  EXPECT_EQ(pair.vm.WeightOf(Axis::Row, Side::A, 2), WeightLevel::Emphasized);
}

TEST(SheetGridControl, TheHeaderMenuUnpinsAndMakesLoners) {
  Testing::ScopedLanguage english("en");
  GridPair pair;
  Testing::ShowForReal(pair.host);
  ASSERT_EQ(pair.vm.TryAddRowPin(1, 1), std::nullopt);
  ASSERT_EQ(pair.vm.TryAddRowPin(5, 6), std::nullopt);
  QMenu* menu = OpenHeaderMenu(*pair.gridB, Axis::Row, 1);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Unpin"));
  menu->actions()[0]->trigger();
  menu->close();
  QApplication::processEvents();
  EXPECT_EQ(pair.vm.RowPins(), (SheetAdjustEditViewModel::PinList{{5, 6}}));
  EXPECT_EQ(pair.vm.RowPinOrdinal(Side::A, 5), 1);

  menu = OpenHeaderMenu(*pair.gridA, Axis::Column, 2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Never match this"));
  menu->actions()[0]->trigger();
  menu->close();
  QApplication::processEvents();
  EXPECT_TRUE(pair.vm.IsLoner(Axis::Column, Side::A, 2));
  const QImage picture = Testing::Screenshot(pair.host, "sheet-grid-loner");
  const QRect cell = pair.gridA->HeaderCellRect(Axis::Column, 2)
                         .toRect()
                         .translated(pair.gridA->viewport()->mapTo(&pair.host, QPoint()));
  EXPECT_GT(Testing::CountNear(picture, cell.adjusted(2, 2, -2, -2), QColor(0xDC, 0xDF, 0xDD), 2), 100);
  // A loner takes no drop.
  EXPECT_FALSE(DropHeader(*pair.gridB, Axis::Column, 2, *pair.gridA, CentreOf(cell)));

  menu = OpenHeaderMenu(*pair.gridA, Axis::Column, 2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Allow matching again"));
  menu->actions()[0]->trigger();
  menu->close();
  QApplication::processEvents();
  EXPECT_FALSE(pair.vm.IsLoner(Axis::Column, Side::A, 2));
}

TEST(SheetGridControl, ScrollingStopsAtTheEndOfTheExtent) {
  GridPair pair(AddressSheet("A", 500, 40), AddressSheet("B", 3, 2));
  Testing::ShowForReal(pair.host);
  auto& grid = *pair.gridA;
  grid.SetOffset({1e9, 1e9});
  const QSizeF extent = grid.Extent();
  const QSizeF view = grid.Viewport();
  EXPECT_NEAR(grid.Offset().x(), extent.width() - view.width(), 1.0);
  EXPECT_NEAR(grid.Offset().y(), extent.height() - view.height(), 1.0);
  EXPECT_EQ(grid.PageScrollSize(), QSizeF(view.width() - grid.CellsLeft(), view.height() - 38));
  // The last row now sits at the bottom of the view.
  EXPECT_EQ(grid.HitTest({10, view.height() - 2}), (Hit{Region::RowWeightStrip, 499}));
  Testing::Screenshot(pair.host, "sheet-grid-scrolled");
  pair.gridB->SetOffset({500, 500});
  EXPECT_EQ(pair.gridB->Offset(), QPointF(0, 0));
}

TEST(SheetGridControl, DragTextsParseStrictly) {
  const auto parsed = SheetGridControl::ParseDrag(" 1 | 0 |+17 ");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->FromSide, Side::B);
  EXPECT_EQ(parsed->OnAxis, Axis::Row);
  EXPECT_EQ(parsed->Index, 17);
  EXPECT_EQ(SheetGridControl::DragText(Side::A, Axis::Column, 4), QByteArray("0|1|4"));
  for (const char* bad : {"", "0|1", "0|1|4|5", "0|1|x", "0||4", "0|1|4.5", "a|1|4"})
    EXPECT_FALSE(SheetGridControl::ParseDrag(bad).has_value()) << bad;
  SheetGridControl grid;
  EXPECT_THROW(grid.Attach(nullptr, Side::A), Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Gui
