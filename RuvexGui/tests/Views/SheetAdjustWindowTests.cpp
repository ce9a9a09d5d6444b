// The alignment window on the test's X server: its size and parts, OK with
// and without edits, Reset with OK and with Cancel, and the refusal line that
// the next accepted change empties.

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "RuvexGui/Controls/SheetGridControl.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Views/SheetAdjustWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/TestSheets.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Core::Common::Side;
using Core::Comparison::AntiPin;
using Core::Comparison::AntiPinList;
using Core::Comparison::Axis;
using Core::Comparison::PinMap;
using Core::Comparison::SheetPairAdjustments;
using Core::Comparison::WeightFactorMap;

// The first sheet is side A, and "Budget 2024" is the text its name label has to show. Each call
// builds a new model, so the windows of one test share no edits through it.
std::shared_ptr<SheetAdjustEditViewModel> Model(const SheetPairAdjustments& initial = {}) {
  return std::make_shared<SheetAdjustEditViewModel>(Testing::AddressSheet("Budget 2024", 40, 12),
                                                    Testing::AddressSheet("Budget 2025", 44, 12), initial, true, true);
}

using Testing::ButtonNamed;

// Finds the grids and the status line by object name and the buttons by their English text, so the
// language has to be English when the window is built. A part that isn't found is null. The window
// owns the widgets, so a Parts object must not be used after its window is gone.
struct Parts {
  explicit Parts(SheetAdjustWindow& window)
      : gridA(window.findChild<SheetGridControl*>(QStringLiteral("GridA"))),
        gridB(window.findChild<SheetGridControl*>(QStringLiteral("GridB"))),
        status(window.findChild<QLabel*>(QStringLiteral("StatusText"))),
        ok(ButtonNamed(window, QStringLiteral("OK"))),
        cancel(ButtonNamed(window, QStringLiteral("Cancel"))),
        reset(ButtonNamed(window, QStringLiteral("Reset all"))) {}
  SheetGridControl* gridA;
  SheetGridControl* gridB;
  QLabel* status;
  QPushButton* ok;
  QPushButton* cancel;
  QPushButton* reset;
};

// Carries out a whole drag between two headers without the mouse: the dragged side, axis and index
// travel as text in the mime data, and the target is the middle of a header cell in viewport
// coordinates. The answer to the drag-over is not looked at, so the drop is delivered either way
// and the window's reaction to it can be tested.
void Drop(SheetGridControl& from, Axis axis, int index, SheetGridControl& to, int targetIndex) {
  QMimeData data;
  data.setData(QString::fromLatin1(SheetGridControl::DragFormat),
               SheetGridControl::DragText(from.GridSide(), axis, index));
  const QPoint at = to.HeaderCellRect(axis, targetIndex).center().toPoint();
  Testing::SendDragOver(*to.viewport(), data, at, Qt::LinkAction);
  Testing::SendDrop(*to.viewport(), data, at, Qt::LinkAction);
}

TEST(SheetAdjustWindow, ShowsTwoGridsAndTakesPinsByDrop) {
  Testing::ScopedLanguage english("en");
  SheetAdjustWindow window(Model());
  EXPECT_EQ(window.objectName(), QStringLiteral("Root"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Weights & pins"));
  Parts parts(window);
  // Stops the test at a missing part, since the lines below dereference these pointers.
  ASSERT_TRUE(parts.gridA && parts.gridB && parts.status && parts.ok && parts.cancel && parts.reset);
  Testing::ShowForReal(window);
  EXPECT_EQ(window.size(), QSize(980, 640));
  EXPECT_EQ(window.minimumSize(), QSize(640, 420));
  EXPECT_EQ(parts.gridA->GridSide(), Side::A);
  EXPECT_EQ(parts.gridB->GridSide(), Side::B);
  EXPECT_GE(parts.reset->width(), 96);
  EXPECT_GE(parts.ok->width(), 80);
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("SideNameA"))->text(), QStringLiteral("Budget 2024"));

  Drop(*parts.gridA, Axis::Row, 2, *parts.gridB, 4);
  // One click on the strip sets the factor of column 1 in grid B, which the result below expects
  // as 5.0.
  QTest::mouseClick(parts.gridB->viewport(), Qt::LeftButton, Qt::NoModifier,
                    parts.gridB->WeightStripRect(Axis::Column, 1).center().toPoint());
  // Row 2 is pinned to row 4 already. Pinning 6 to 1 would reverse the order, as 6 lies after 2
  // but 1 before 4, so the drop is refused and RowPins ends up holding 2 to 4 alone.
  Drop(*parts.gridA, Axis::Row, 6, *parts.gridB, 1);  // crosses the first pin
  EXPECT_TRUE(parts.status->text().startsWith(QStringLiteral("The row pins cross")))
      << parts.status->text().toStdString();
  const QImage picture = Testing::Screenshot(window, "sheet-adjust-window");
  // The wide tolerance of 40 per channel also counts glyph pixels blended with the background.
  EXPECT_GT(
      Testing::CountNear(picture, Testing::AreaOf(window, *parts.status), QColor(Brushes::Color("DangerBrush")), 40),
      20);
  // Both grids show the badge of the pin.
  for (auto [grid, index] : {std::pair{parts.gridA, 2}, std::pair{parts.gridB, 4}}) {
    // The header rectangle is relative to the viewport, the picture to the window, so the offset
    // of the viewport has to be added before counting.
    const QRect cell =
        grid->HeaderCellRect(Axis::Row, index).toRect().translated(grid->viewport()->mapTo(&window, QPoint()));
    EXPECT_GT(Testing::CountNear(picture, cell, QColor(0x1A, 0x5C, 0x38), 10), 40);
  }

  // The next accepted change empties the refusal line.
  QTest::mouseClick(parts.gridA->viewport(), Qt::LeftButton, Qt::NoModifier,
                    parts.gridA->WeightStripRect(Axis::Row, 0).center().toPoint());
  EXPECT_TRUE(parts.status->text().isEmpty());

  parts.ok->click();
  ASSERT_TRUE(window.Result().has_value());
  EXPECT_EQ(*window.Result()->Pins.RowPins, (std::map<int, int>{{2, 4}}));
  EXPECT_EQ(*window.Result()->Weights.ColumnFactorsB, (std::map<int, double>{{1, 5.0}}));
  EXPECT_EQ(*window.Result()->Weights.RowFactorsA, (std::map<int, double>{{0, 5.0}}));
}

TEST(SheetAdjustWindow, EveryTextIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    Testing::ScopedLook look(language);
    SheetAdjustWindow window(Model());
    // Taking the picture also shows the window and lets its layout settle; the clipping check
    // needs those final sizes.
    Testing::Screenshot(window, "sheet-adjust-window-" + language);
    for (const auto& clipped : Testing::ClippedTexts(window)) ADD_FAILURE() << language << ": " << clipped;
    window.close();
  }
}

TEST(SheetAdjustWindow, OkWithoutEditsGivesBackTheLoadedAdjustments) {
  SheetPairAdjustments initial;
  initial.Weights.RowFactorsB = WeightFactorMap({{3, 5.0}, {4, 0.2}});
  initial.Pins.ColumnPins = PinMap({{0, 0}, {2, 3}});
  // Side B is listed before side A here, while the result is expected with A first, and comparing
  // vectors counts the order.
  initial.Pins.RowAntiPins = AntiPinList(std::vector<AntiPin>{AntiPin::WholeB(9), AntiPin::WholeA(1)});
  SheetAdjustWindow window(Model(initial));
  Testing::ShowForReal(window);
  Testing::Screenshot(window, "sheet-adjust-window-loaded");
  Parts(window).ok->click();
  ASSERT_TRUE(window.Result().has_value());
  const auto& result = *window.Result();
  EXPECT_EQ(*result.Weights.RowFactorsB, *initial.Weights.RowFactorsB);
  EXPECT_EQ(*result.Pins.ColumnPins, *initial.Pins.ColumnPins);
  EXPECT_EQ(*result.Pins.RowAntiPins, (std::vector<AntiPin>{AntiPin::WholeA(1), AntiPin::WholeB(9)}));
}

TEST(SheetAdjustWindow, ResetCountsOnlyWithOk) {
  Testing::ScopedLanguage english("en");
  SheetPairAdjustments initial;
  initial.Pins.RowPins = PinMap({{1, 1}});
  {
    SheetAdjustWindow window(Model(initial));
    Testing::ShowForReal(window);
    Parts parts(window);
    parts.reset->click();
    // Reset works on the open window and doesn't close it; OK or Cancel still decides.
    EXPECT_TRUE(window.isVisible());
    parts.cancel->click();
    EXPECT_FALSE(window.Result().has_value());
  }
  {
    SheetAdjustWindow window(Model(initial));
    Testing::ShowForReal(window);
    Parts parts(window);
    parts.reset->click();
    parts.ok->click();
    ASSERT_TRUE(window.Result().has_value());
    // An empty set of adjustments is a result too, unlike the missing result after Cancel, so a
    // caller can tell clearing everything from changing nothing.
    EXPECT_TRUE(window.Result()->IsEmpty());
  }
  {
    // The title-bar close gives nothing.
    SheetAdjustWindow window(Model(initial));
    Testing::ShowForReal(window);
    window.close();
    EXPECT_FALSE(window.Result().has_value());
  }
  EXPECT_THROW(SheetAdjustWindow(nullptr), Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Gui
