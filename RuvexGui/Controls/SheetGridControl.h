#pragma once
// One side's sheet in the alignment editor, drawn by hand: cells in a grid of
// fixed row height and content-based column widths, row numbers and column
// letters as headers, a weight strip outside each header band, and the pins
// and loners of its side on the headers. Only the visible part is drawn, so a
// sheet of a million rows scrolls as lightly as a small one. Pointer gestures
// become edits of the shared SheetAdjustEditViewModel: a press on a weight
// strip cycles the line's weight, a header dropped on a header of the same
// axis in the other grid pins the two lines, and the header menu unpins or
// makes a loner. A refused edit raises AdjustRejected with its text.
//
// Scrolling is logical: the scroll bars run over the grid's own extent and the
// offset moves the drawing, no large child widget is involved.

#include <QAbstractScrollArea>
#include <QColor>
#include <QSizeF>
#include <QStaticText>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"

class QMenu;
class QMimeData;
class QPainter;
class QDropEvent;

namespace Ruvex::Gui {

class SheetGridControl : public QAbstractScrollArea {
  Q_OBJECT
 public:
  using Axis = Core::Comparison::Axis;
  using Side = Core::Common::Side;

  enum class Region { None = 0, RowWeightStrip = 1, ColumnWeightStrip = 2, RowHeader = 3, ColumnHeader = 4 };
  struct Hit {
    Region Where = Region::None;
    int Index = 0;
    friend bool operator==(const Hit&, const Hit&) = default;
  };
  struct DragPayload {
    Side FromSide;
    Axis OnAxis;
    int Index;
  };

  static constexpr double RowHeight = 20;
  static constexpr double WeightStripHeight = 18;
  static constexpr double HeaderBandHeight = 38;
  static constexpr double RowStripWidth = 36;
  static constexpr double LineStep = 60;
  static constexpr std::size_t TextCacheLimit = 4096;
  static constexpr const char* DragFormat = "ruvex/adjust-header";

  explicit SheetGridControl(QWidget* parent = nullptr);
  ~SheetGridControl() override;

  // Binds the grid to the model and one of its sheets, once. A null model is
  // an argument error naming "vm". The model must outlive the grid.
  void Attach(SheetAdjustEditViewModel* vm, Side side);
  // Lets go of the model: the grid draws nothing and ignores input again.
  // Whoever owns the model calls it before the model goes.
  void Detach();
  Side GridSide() const noexcept { return side_; }

  QSizeF Extent() const;
  QPointF Offset() const;
  // Clamped to 0 ... extent - viewport on each axis.
  void SetOffset(QPointF offset);
  QSizeF Viewport() const;
  QSizeF ScrollSize() const { return {LineStep, LineStep}; }
  QSizeF PageScrollSize() const;

  double RowNumberHeaderWidth() const noexcept { return rowNumberWidth_; }
  // Left edge of the cells: the weight strip plus the row-number header.
  double CellsLeft() const noexcept { return RowStripWidth + rowNumberWidth_; }
  double ColumnWidth(int column) const { return offsets_[column + 1] - offsets_[column]; }
  const std::vector<double>& ColumnOffsets() const noexcept { return offsets_; }

  // Point in the grid's own (viewport) coordinates.
  Hit HitTest(QPointF point) const;
  // Where a header cell and a weight strip of a line are drawn now, for tests and drops.
  QRectF HeaderCellRect(Axis axis, int index) const;
  QRectF WeightStripRect(Axis axis, int index) const;
  std::optional<std::pair<Axis, int>> DropTarget() const { return dropTarget_; }

  // "side|axis|index", the payload of a header drag.
  static QByteArray DragText(Side side, Axis axis, int index);
  static std::optional<DragPayload> ParseDrag(std::string_view text);
  // Decimal digits of a row count (1 for 0 and 1).
  static int Digits(int count);
  // 1 per UTF-16 unit below 256, 1.9 per other unit.
  static double WidthUnits(std::string_view text);
  static double ColumnWidthFor(double units);
  static double RowNumberWidthFor(int rowCount);

  // Starting a header drag goes through here; the default runs the toolkit's
  // drag with the link effect only. Tests replace it to see the payload.
  using DragStarter = std::function<void(SheetGridControl&, QMimeData*)>;
  void SetDragStarter(DragStarter starter) { dragStarter_ = std::move(starter); }

 signals:
  void AdjustRejected(const QString& text);
  void ScrollInvalidated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct TextKey {
    std::string Text;
    QRgb Color;
    int Size;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& key) const noexcept;
  };
  struct Span {
    int First;
    int Last;  // inclusive; First > Last when empty
  };

  void OnPointerPressed(QMouseEvent* event);
  void OnDrop(QDropEvent* event);
  void BuildCellIndex(const Core::Model::Sheet& sheet);
  void BuildColumnOffsets(const Core::Model::Sheet& sheet);
  void UpdateScrollBars();
  Span VisibleRows() const;
  Span VisibleColumns() const;
  int ColumnAt(double x) const;
  std::optional<std::string_view> CellText(int row, int column) const;

  void RenderCells(QPainter& painter, Span rows, Span columns);
  void RenderColumnHeaders(QPainter& painter, Span columns);
  void RenderRowHeaders(QPainter& painter, Span rows);
  void DrawHeaderCell(QPainter& painter, const QRectF& cell, Axis axis, int index);
  void DrawPinBadge(QPainter& painter, const QRectF& cell, std::optional<int> ordinal);
  void DrawWeightLabel(QPainter& painter, const QRectF& strip, WeightLevel level);
  const QStaticText& CachedText(const std::string& text, QRgb color, int size);

  std::optional<std::pair<Axis, int>> DropTargetFor(const QDropEvent& event) const;
  void SetDropTarget(std::optional<std::pair<Axis, int>> target);
  bool AcceptsPinOn(Axis axis, int index) const;
  void ShowHeaderMenu(Axis axis, int index, QPoint globalPosition);
  void Reject(const std::optional<std::string>& refusal);

  SheetAdjustEditViewModel* vm_ = nullptr;
  std::size_t subscription_ = 0;
  SheetAdjustEditViewModel::SheetPtr sheet_;
  Side side_ = Side::A;
  int rowCount_ = 0;
  int columnCount_ = 0;
  // The texts of each row, by ascending column: rowStarts_[r] .. rowStarts_[r + 1].
  std::vector<int> rowStarts_;
  std::vector<std::pair<int, const Core::Model::Cell*>> rowCells_;
  std::vector<double> offsets_{0.0};
  double rowNumberWidth_ = 40;
  std::optional<std::pair<Axis, int>> dropTarget_;
  std::unordered_map<TextKey, QStaticText, TextKeyHash> textCache_;
  QSize lastViewport_;
  DragStarter dragStarter_;
};

}  // namespace Ruvex::Gui
