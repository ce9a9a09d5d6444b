#include "RuvexGui/Controls/SheetGridControl.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/Trim.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"

namespace Ruvex::Gui {

namespace {

using Axis = Core::Comparison::Axis;
using Side = Core::Common::Side;

const QColor Background(0xFF, 0xFF, 0xFF);
const QColor HeaderCell(QStringLiteral("#F0F2F1"));
const QColor LonerHeaderCell(QStringLiteral("#DCDFDD"));
const QColor NormalStrip(QStringLiteral("#FAFBFA"));  // also the top-left corner
const QColor EmphasizedStrip(QStringLiteral("#217346"));
const QColor DeemphasizedStrip(QStringLiteral("#B3BAB5"));
const QColor Ink(QStringLiteral("#1A1F1C"));
const QColor MutedInk(QStringLiteral("#6B7A70"));
const QColor BadgeFill(QStringLiteral("#1A5C38"));
const QColor DropHighlight(QStringLiteral("#3D217346"));
const QColor GridLine(QStringLiteral("#E3E6E4"));
constexpr double LonerStrikeWidth = 1.2;
constexpr double BadgeDiameter = 13;
constexpr int CellTextSize = 11;
constexpr int SmallTextSize = 9;

QFont FontOfSize(int size) {
  QFont font = QApplication::font();
  font.setPixelSize(size);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setStretch(QFont::Unstretched);
  return font;
}

const QFont& FontFor(int size) {
  static const QFont cell = FontOfSize(CellTextSize);
  static const QFont small = FontOfSize(SmallTextSize);
  return size == SmallTextSize ? small : cell;
}

QStaticText LayOut(const QString& text, int size) {
  QStaticText laidOut(text);
  laidOut.setTextFormat(Qt::PlainText);
  laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
  laidOut.prepare(QTransform(), FontFor(size));
  return laidOut;
}

QColor WeightBrush(WeightLevel level) {
  switch (level) {
    case WeightLevel::Emphasized:
      return EmphasizedStrip;
    case WeightLevel::Deemphasized:
      return DeemphasizedStrip;
    case WeightLevel::Normal:
      break;
  }
  return NormalStrip;
}

// Drawn with the painter's font set to `size`, so the prepared layout is used as is.
void DrawText(QPainter& painter, QPointF at, const QStaticText& text, const QColor& color, int size) {
  if (painter.font() != FontFor(size)) painter.setFont(FontFor(size));
  painter.setPen(color);
  painter.drawStaticText(at, text);
}

void Outline(QPainter& painter, const QRectF& rect) {
  painter.setPen(QPen(GridLine, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
}

}  // namespace

std::size_t SheetGridControl::TextKeyHash::operator()(const TextKey& key) const noexcept {
  return std::hash<std::string>{}(key.Text) ^ (std::hash<unsigned>{}(key.Color) * 31u) ^
         static_cast<std::size_t>(key.Size);
}

SheetGridControl::SheetGridControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  dragStarter_ = [](SheetGridControl& grid, QMimeData* mime) {
    auto* drag = new QDrag(&grid);
    drag->setMimeData(mime);
    drag->exec(Qt::LinkAction);
  };
}

SheetGridControl::~SheetGridControl() { Detach(); }

void SheetGridControl::Detach() {
  if (vm_) vm_->UnsubscribeAdjustmentsChanged(subscription_);
  vm_ = nullptr;
}

void SheetGridControl::Attach(SheetAdjustEditViewModel* vm, Side side) {
  if (!vm) throw Core::Common::ArgumentNullException("vm");
  Detach();
  vm_ = vm;
  side_ = side;
  sheet_ = side == Side::B ? vm->SheetB() : vm->SheetA();
  rowCount_ = sheet_->RowCount();
  columnCount_ = sheet_->ColumnCount();
  BuildCellIndex(*sheet_);
  rowNumberWidth_ = RowNumberWidthFor(rowCount_);
  BuildColumnOffsets(*sheet_);
  subscription_ = vm->SubscribeAdjustmentsChanged([this] { viewport()->update(); });
  UpdateScrollBars();
  emit ScrollInvalidated();
  viewport()->update();
}

void SheetGridControl::BuildCellIndex(const Core::Model::Sheet& sheet) {
  // Counting sort by row, then by column within each row: lookups and drawing
  // walk only the row at hand.
  rowStarts_.assign(static_cast<std::size_t>(rowCount_) + 1, 0);
  for (const auto& cell : sheet.Cells()) ++rowStarts_[cell.Row() + 1];
  for (int r = 0; r < rowCount_; ++r) rowStarts_[r + 1] += rowStarts_[r];
  rowCells_.assign(sheet.Cells().size(), {0, nullptr});
  std::vector<int> next(rowStarts_.begin(), rowStarts_.end() - 1);
  for (const auto& cell : sheet.Cells()) rowCells_[next[cell.Row()]++] = {cell.Column(), &cell};
  for (int r = 0; r < rowCount_; ++r) {
    auto first = rowCells_.begin() + rowStarts_[r];
    auto last = rowCells_.begin() + rowStarts_[r + 1];
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
}

std::optional<std::string_view> SheetGridControl::CellText(int row, int column) const {
  const auto first = rowCells_.begin() + rowStarts_[row];
  const auto last = rowCells_.begin() + rowStarts_[row + 1];
  const auto it = std::lower_bound(first, last, column, [](const auto& entry, int c) { return entry.first < c; });
  if (it == last || it->first != column) return std::nullopt;
  return it->second->Content();
}

double SheetGridControl::WidthUnits(std::string_view text) {
  double units = 0;
  Core::Text::ForEachCodePoint(text, [&units](char32_t cp) {
    if (cp < 256)
      units += 1;
    else
      units += 1.9 * static_cast<double>(Core::Text::Utf16Units(cp));
  });
  return units;
}

double SheetGridControl::ColumnWidthFor(double units) { return std::clamp(6.2 * units + 12, 36.0, 240.0); }

int SheetGridControl::Digits(int count) {
  int digits = 1;
  for (int rest = count; rest >= 10; rest /= 10) ++digits;
  return digits;
}

double SheetGridControl::RowNumberWidthFor(int rowCount) { return std::max(20, 7 * Digits(rowCount) + 14); }

void SheetGridControl::BuildColumnOffsets(const Core::Model::Sheet& sheet) {
  std::vector<double> units(static_cast<std::size_t>(columnCount_), 0.0);
  for (const auto& cell : sheet.Cells())
    if (!cell.Content().empty()) units[cell.Column()] = std::max(units[cell.Column()], WidthUnits(cell.Content()));
  offsets_.assign(static_cast<std::size_t>(columnCount_) + 1, 0.0);
  for (int c = 0; c < columnCount_; ++c) offsets_[c + 1] = offsets_[c] + ColumnWidthFor(units[c]);
}

// ---- scrolling ----

QSizeF SheetGridControl::Extent() const {
  return {CellsLeft() + offsets_.back(), RowHeight * rowCount_ + HeaderBandHeight};
}

QSizeF SheetGridControl::Viewport() const { return QSizeF(viewport()->size()); }

QPointF SheetGridControl::Offset() const {
  return {static_cast<double>(horizontalScrollBar()->value()), static_cast<double>(verticalScrollBar()->value())};
}

void SheetGridControl::SetOffset(QPointF offset) {
  const QSizeF extent = Extent();
  const QSizeF view = Viewport();
  const double x = std::max(0.0, std::min(offset.x(), extent.width() - view.width()));
  const double y = std::max(0.0, std::min(offset.y(), extent.height() - view.height()));
  horizontalScrollBar()->setValue(static_cast<int>(std::floor(x)));
  verticalScrollBar()->setValue(static_cast<int>(std::floor(y)));
}

QSizeF SheetGridControl::PageScrollSize() const {
  const QSizeF view = Viewport();
  return {std::max(20.0, view.width() - CellsLeft()), std::max(20.0, view.height() - HeaderBandHeight)};
}

void SheetGridControl::UpdateScrollBars() {
  const QSizeF extent = Extent();
  const QSizeF view = Viewport();
  const QSizeF page = PageScrollSize();
  horizontalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::floor(extent.width() - view.width()))));
  verticalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::floor(extent.height() - view.height()))));
  horizontalScrollBar()->setSingleStep(static_cast<int>(LineStep));
  verticalScrollBar()->setSingleStep(static_cast<int>(LineStep));
  horizontalScrollBar()->setPageStep(static_cast<int>(page.width()));
  verticalScrollBar()->setPageStep(static_cast<int>(page.height()));
}

void SheetGridControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (viewport()->size() == lastViewport_) return;
  lastViewport_ = viewport()->size();
  UpdateScrollBars();
  emit ScrollInvalidated();
}

void SheetGridControl::scrollContentsBy(int, int) { viewport()->update(); }

SheetGridControl::Span SheetGridControl::VisibleRows() const {
  if (rowCount_ == 0) return {0, -1};
  const QPointF offset = Offset();
  const double height = std::max(0.0, Viewport().height() - HeaderBandHeight);
  const int first = static_cast<int>(std::floor(offset.y() / RowHeight));
  const int last = static_cast<int>(std::ceil((offset.y() + height) / RowHeight));
  return {std::clamp(first, 0, rowCount_ - 1), std::clamp(last, 0, rowCount_ - 1)};
}

SheetGridControl::Span SheetGridControl::VisibleColumns() const {
  if (columnCount_ == 0) return {0, -1};
  const QPointF offset = Offset();
  const double width = std::max(0.0, Viewport().width() - CellsLeft());
  return {ColumnAt(offset.x()), ColumnAt(offset.x() + width)};
}

int SheetGridControl::ColumnAt(double x) const {
  // The greatest offset at or below x.
  const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), x);
  const int index = static_cast<int>(it - offsets_.begin()) - 1;
  return std::clamp(index, 0, std::max(0, columnCount_ - 1));
}

// ---- hit-testing ----

SheetGridControl::Hit SheetGridControl::HitTest(QPointF point) const {
  const double x = point.x();
  const double y = point.y();
  const double left = CellsLeft();
  const QPointF offset = Offset();
  if (x < left && y < HeaderBandHeight) return {};
  if (y >= HeaderBandHeight && y < HeaderBandHeight + std::max(0.0, RowHeight * rowCount_ - offset.y())) {
    const int r = static_cast<int>((y - HeaderBandHeight + offset.y()) / RowHeight);
    if (r >= 0 && r < rowCount_) {
      if (x < RowStripWidth) return {Region::RowWeightStrip, r};
      if (x < left) return {Region::RowHeader, r};
    }
  }
  if (x >= left && y < HeaderBandHeight) {
    const double g = x - left + offset.x();
    if (columnCount_ > 0 && g < offsets_.back())
      return {y < WeightStripHeight ? Region::ColumnWeightStrip : Region::ColumnHeader, ColumnAt(g)};
  }
  return {};
}

QRectF SheetGridControl::HeaderCellRect(Axis axis, int index) const {
  const QPointF offset = Offset();
  if (axis == Axis::Row)
    return {RowStripWidth, RowHeight * index + HeaderBandHeight - offset.y(), rowNumberWidth_, RowHeight};
  return {CellsLeft() + offsets_[index] - offset.x(), WeightStripHeight, ColumnWidth(index), RowHeight};
}

QRectF SheetGridControl::WeightStripRect(Axis axis, int index) const {
  const QPointF offset = Offset();
  if (axis == Axis::Row) return {0, RowHeight * index + HeaderBandHeight - offset.y(), RowStripWidth, RowHeight};
  return {CellsLeft() + offsets_[index] - offset.x(), 0, ColumnWidth(index), WeightStripHeight};
}

// ---- drawing ----

const QStaticText& SheetGridControl::CachedText(const std::string& text, QRgb color, int size) {
  TextKey key{text, color, size};
  if (const auto it = textCache_.find(key); it != textCache_.end()) return it->second;
  if (textCache_.size() >= TextCacheLimit) textCache_.clear();
  return textCache_.emplace(std::move(key), LayOut(ToQString(text), size)).first->second;
}

void SheetGridControl::paintEvent(QPaintEvent*) {
  if (!vm_) return;
  QPainter painter(viewport());
  const QRectF bounds(QPointF(0, 0), Viewport());
  painter.fillRect(bounds, Background);
  const Span rows = VisibleRows();
  const Span columns = VisibleColumns();
  RenderCells(painter, rows, columns);
  RenderColumnHeaders(painter, columns);
  RenderRowHeaders(painter, rows);
  painter.setClipping(false);
  painter.fillRect(QRectF(0, 0, CellsLeft(), HeaderBandHeight), NormalStrip);
  painter.setPen(QPen(GridLine, 1));
  painter.drawLine(QPointF(CellsLeft(), 0), QPointF(CellsLeft(), bounds.height()));
  painter.drawLine(QPointF(0, HeaderBandHeight), QPointF(bounds.width(), HeaderBandHeight));
}

void SheetGridControl::RenderCells(QPainter& painter, Span rows, Span columns) {
  const double left = CellsLeft();
  const QSizeF view = Viewport();
  const QPointF offset = Offset();
  const QRectF area(left, HeaderBandHeight, std::max(0.0, view.width() - left),
                    std::max(0.0, view.height() - HeaderBandHeight));
  painter.setClipRect(area);
  const QPen gridPen(GridLine, 1);
  for (int r = rows.First; r <= rows.Last; ++r) {
    const double y = RowHeight * r + HeaderBandHeight - offset.y();
    painter.setPen(gridPen);
    painter.drawLine(QPointF(left, y + RowHeight), QPointF(view.width(), y + RowHeight));
    if (r == rows.First)
      for (int c = columns.First; c <= columns.Last; ++c) {
        const double right = left + offsets_[c + 1] - offset.x();
        painter.drawLine(QPointF(right, HeaderBandHeight), QPointF(right, view.height()));
      }
    // Only the row's own cells inside the visible columns.
    auto it = rowCells_.begin() + rowStarts_[r];
    const auto last = rowCells_.begin() + rowStarts_[r + 1];
    it = std::lower_bound(it, last, columns.First, [](const auto& entry, int c) { return entry.first < c; });
    for (; it != last && it->first <= columns.Last; ++it) {
      const std::string_view text = it->second->Content();
      if (text.empty()) continue;
      const int c = it->first;
      const double x = left + offsets_[c] - offset.x();
      const QRectF cell(x, y, ColumnWidth(c) - 2, RowHeight);
      painter.setClipRect(cell.intersected(area));
      DrawText(painter, QPointF(x + 3, y + 3), CachedText(std::string(text), Ink.rgba(), CellTextSize), Ink,
               CellTextSize);
    }
    painter.setClipRect(area);
  }
}

void SheetGridControl::DrawHeaderCell(QPainter& painter, const QRectF& cell, Axis axis, int index) {
  const bool loner = vm_->IsLoner(axis, side_, index);
  painter.fillRect(cell, loner ? LonerHeaderCell : HeaderCell);
  if (dropTarget_ && dropTarget_->first == axis && dropTarget_->second == index) painter.fillRect(cell, DropHighlight);
  Outline(painter, cell);
  const std::string label = axis == Axis::Row ? std::to_string(index + 1) : Core::Model::A1::ColumnToLetters(index);
  const QColor& color = loner ? MutedInk : Ink;
  const QStaticText& text = CachedText(label, color.rgba(), CellTextSize);
  const double x = cell.left() + (cell.width() - text.size().width()) / 2;
  const double y = axis == Axis::Row ? cell.top() + 3 : 21;
  DrawText(painter, QPointF(x, y), text, color, CellTextSize);
  if (loner) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(MutedInk, LonerStrikeWidth));
    painter.drawLine(cell.topLeft(), cell.bottomRight());
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  DrawPinBadge(painter, cell, vm_->PinOrdinal(axis, side_, index));
}

void SheetGridControl::DrawPinBadge(QPainter& painter, const QRectF& cell, std::optional<int> ordinal) {
  if (!ordinal) return;
  const QRectF circle(cell.right() - 2 - BadgeDiameter, cell.center().y() - BadgeDiameter / 2, BadgeDiameter,
                      BadgeDiameter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(BadgeFill);
  painter.drawEllipse(circle);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QStaticText& text = CachedText(std::to_string(*ordinal), QColor(Qt::white).rgba(), SmallTextSize);
  const QSizeF size = text.size();
  DrawText(painter, circle.center() - QPointF(size.width() / 2, size.height() / 2), text, Qt::white, SmallTextSize);
}

void SheetGridControl::DrawWeightLabel(QPainter& painter, const QRectF& strip, WeightLevel level) {
  // Laid out once per process, in the language of the first drawing.
  static std::map<WeightLevel, QStaticText> labels;
  auto it = labels.find(level);
  if (it == labels.end()) it = labels.emplace(level, LayOut(Tr(TextKeyOf(level)), SmallTextSize)).first;
  const QSizeF size = it->second.size();
  const QColor color = level == WeightLevel::Normal ? MutedInk : QColor(Qt::white);
  DrawText(painter, strip.center() - QPointF(size.width() / 2, size.height() / 2), it->second, color, SmallTextSize);
}

void SheetGridControl::RenderColumnHeaders(QPainter& painter, Span columns) {
  const QSizeF view = Viewport();
  painter.setClipRect(QRectF(CellsLeft(), 0, std::max(0.0, view.width() - CellsLeft()), HeaderBandHeight));
  for (int c = columns.First; c <= columns.Last; ++c) {
    const QRectF strip = WeightStripRect(Axis::Column, c);
    const WeightLevel level = vm_->WeightOf(Axis::Column, side_, c);
    painter.fillRect(strip, WeightBrush(level));
    Outline(painter, strip);
    DrawWeightLabel(painter, strip, level);
    DrawHeaderCell(painter, HeaderCellRect(Axis::Column, c), Axis::Column, c);
  }
}

void SheetGridControl::RenderRowHeaders(QPainter& painter, Span rows) {
  const QSizeF view = Viewport();
  painter.setClipRect(QRectF(0, HeaderBandHeight, CellsLeft(), std::max(0.0, view.height() - HeaderBandHeight)));
  for (int r = rows.First; r <= rows.Last; ++r) {
    const QRectF strip = WeightStripRect(Axis::Row, r);
    const WeightLevel level = vm_->WeightOf(Axis::Row, side_, r);
    painter.fillRect(strip, WeightBrush(level));
    Outline(painter, strip);
    DrawWeightLabel(painter, strip, level);
    DrawHeaderCell(painter, HeaderCellRect(Axis::Row, r), Axis::Row, r);
  }
}

// ---- pointer, drag and drop, menu ----

bool SheetGridControl::AcceptsPinOn(Axis axis, int index) const {
  return vm_->ConsidersGaps(axis) && !vm_->PinOrdinal(axis, side_, index) && !vm_->IsLoner(axis, side_, index);
}

void SheetGridControl::mousePressEvent(QMouseEvent* event) {
  Guarded([this, event] { OnPointerPressed(event); })();
}

void SheetGridControl::OnPointerPressed(QMouseEvent* event) {
  if (!vm_) return;
  const Hit hit = HitTest(event->position());
  if (event->button() == Qt::LeftButton) {
    switch (hit.Where) {
      case Region::RowWeightStrip:
        vm_->Cycle(vm_->Weights(Axis::Row, side_), hit.Index);
        event->accept();
        return;
      case Region::ColumnWeightStrip:
        vm_->Cycle(vm_->Weights(Axis::Column, side_), hit.Index);
        event->accept();
        return;
      case Region::RowHeader:
      case Region::ColumnHeader: {
        const Axis axis = hit.Where == Region::RowHeader ? Axis::Row : Axis::Column;
        if (!AcceptsPinOn(axis, hit.Index)) break;
        event->accept();
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(DragFormat), DragText(side_, axis, hit.Index));
        dragStarter_(*this, mime);
        return;
      }
      case Region::None:
        break;
    }
    event->ignore();
    return;
  }
  if (event->button() == Qt::RightButton && (hit.Where == Region::RowHeader || hit.Where == Region::ColumnHeader)) {
    ShowHeaderMenu(hit.Where == Region::RowHeader ? Axis::Row : Axis::Column, hit.Index,
                   event->globalPosition().toPoint());
    event->accept();
    return;
  }
  event->ignore();
}

QByteArray SheetGridControl::DragText(Side side, Axis axis, int index) {
  return QByteArray::number(static_cast<int>(side)) + '|' + QByteArray::number(static_cast<int>(axis)) + '|' +
         QByteArray::number(index);
}

std::optional<SheetGridControl::DragPayload> SheetGridControl::ParseDrag(std::string_view text) {
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t bar = text.find('|');
    if ((bar == std::string_view::npos) != (i == 2)) return std::nullopt;
    std::string_view part = Core::Text::TrimAsciiSpace(text.substr(0, bar));
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    if (part.size() > 1 && part.front() == '+' && part[1] != '-') part.remove_prefix(1);
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  }
  if (parts[0] < 0 || parts[0] > 1 || parts[1] < 0 || parts[1] > 1) return std::nullopt;
  return DragPayload{static_cast<Side>(parts[0]), static_cast<Axis>(parts[1]), parts[2]};
}

std::optional<std::pair<Axis, int>> SheetGridControl::DropTargetFor(const QDropEvent& event) const {
  if (!vm_) return std::nullopt;
  const QMimeData* mime = event.mimeData();
  const QString format = QString::fromLatin1(DragFormat);
  if (!mime || !mime->hasFormat(format)) return std::nullopt;
  const QByteArray text = mime->data(format);
  const auto payload = ParseDrag(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  if (!payload || payload->FromSide == side_ || payload->Index < 0) return std::nullopt;
  const Hit hit = HitTest(event.position());
  const bool onAxis = (payload->OnAxis == Axis::Row && hit.Where == Region::RowHeader) ||
                      (payload->OnAxis == Axis::Column && hit.Where == Region::ColumnHeader);
  if (!onAxis || !AcceptsPinOn(payload->OnAxis, hit.Index)) return std::nullopt;
  return std::pair{payload->OnAxis, hit.Index};
}

void SheetGridControl::SetDropTarget(std::optional<std::pair<Axis, int>> target) {
  if (target == dropTarget_) return;
  dropTarget_ = target;
  viewport()->update();
}

void SheetGridControl::dragEnterEvent(QDragEnterEvent* event) {
  // Entered with our format: keep receiving moves, whether or not this very
  // point accepts the drop.
  if (vm_ && event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(DragFormat))) {
    event->accept();
    dragMoveEvent(event);
    return;
  }
  event->ignore();
}

void SheetGridControl::dragMoveEvent(QDragMoveEvent* event) {
  const auto target = DropTargetFor(*event);
  SetDropTarget(target);
  if (target) {
    event->setDropAction(Qt::LinkAction);
    event->accept();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void SheetGridControl::dragLeaveEvent(QDragLeaveEvent* event) {
  SetDropTarget(std::nullopt);
  event->accept();
}

void SheetGridControl::dropEvent(QDropEvent* event) {
  Guarded([this, event] { OnDrop(event); })();
}

void SheetGridControl::OnDrop(QDropEvent* event) {
  const auto target = DropTargetFor(*event);
  SetDropTarget(std::nullopt);
  if (!vm_ || !target) {
    event->ignore();
    return;
  }
  const QByteArray text = event->mimeData()->data(QString::fromLatin1(DragFormat));
  const auto payload = ParseDrag(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  const int a = side_ == Side::B ? payload->Index : target->second;
  const int b = side_ == Side::B ? target->second : payload->Index;
  Reject(vm_->TryAddPin(target->first, a, b));
  event->setDropAction(Qt::LinkAction);
  event->accept();
}

void SheetGridControl::Reject(const std::optional<std::string>& refusal) {
  if (refusal) emit AdjustRejected(ToQString(*refusal));
}

void SheetGridControl::ShowHeaderMenu(Axis axis, int index, QPoint globalPosition) {
  if (!vm_) return;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (vm_->PinOrdinal(axis, side_, index)) {
    QAction* unpin = menu->addAction(Tr("Adjust.Menu.Unpin"));
    connect(unpin, &QAction::triggered, this, Guarded([this, axis, index] {
              for (const auto& [a, b] : vm_->Pins(axis))
                if ((side_ == Side::A ? a : b) == index) {
                  vm_->RemovePin(axis, a);
                  return;
                }
            }));
  } else {
    const bool loner = vm_->IsLoner(axis, side_, index);
    QAction* toggle = menu->addAction(Tr(loner ? "Adjust.Menu.LonerOff" : "Adjust.Menu.LonerOn"));
    toggle->setEnabled(vm_->ConsidersGaps(axis));
    connect(toggle, &QAction::triggered, this,
            Guarded([this, axis, index] { Reject(vm_->TryToggleLoner(axis, side_, index)); }));
  }
  menu->popup(globalPosition);
}

}  // namespace Ruvex::Gui
