#pragma once
// The one-side display text of every compared item (cells, comments, code
// lines, drawing objects, charts and their elements, defined names, line and
// gap labels) in the current language, and the row side stored for it.
// Quoted values are single-line: their line endings become blanks.

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"
#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/ChartSeries.h"
#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Core/Model/SheetObject.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/SideValue.h"

namespace Ruvex::UseCase {

class ItemText {
 public:
  using OptText = std::optional<std::string>;
  using ChartItemDiff = Core::Comparison::ChartItemDiff;

  // "'value'", or the "none" text.
  static std::string Quote(const OptText& text);
  // "B7='shown'" (struck ranges in "~~"), then " link:'...'" and " hint:'...'".
  static std::string Cell(const Core::Model::Cell& cell);
  static std::string UnknownCell(const Core::Model::Cell& cell);
  static std::string Comment(const Core::Model::Cell& cell);
  static std::string CodeLine(int index, std::string_view text);
  static std::string Object(const Core::Model::SheetObject& obj);
  // "[Shape]'text'" or "[Shape](empty)".
  static std::string ObjectValue(const Core::Model::SheetObject& obj);
  static std::string ObjectKind(const Core::Model::SheetObject& obj);
  static std::string Chart(const Core::Model::SheetChart& chart);
  static std::string Name(const Core::Model::DefinedName& name);
  // The element on one side; nothing when that side has no such element.
  // Throws ArgumentOutOfRangeException naming "item" for an unknown kind.
  static OptText ChartItem(const ChartItemDiff& item, const Core::Model::SheetChart& chart, bool isA);
  static OptText Series(const Core::Model::SheetChart& chart, std::optional<int> series);
  static OptText DataLabel(const Core::Model::SheetChart& chart, std::optional<int> series, std::optional<int> label);
  static const Core::Model::ChartSeries* InRange(const Core::Model::SheetChart& chart, std::optional<int> series);

  template <class... Args>
  static std::string Format(std::string_view key, const Args&... args) {
    return Localization::Loc::Format(key, args...);
  }

  static SideValue CellSide(const Core::Model::Cell& cell);
  static SideValue UnknownCellSide(const Core::Model::Cell& cell);
  static SideValue CommentSide(const Core::Model::Cell& cell);
  static SideValue CodeLineSide(int index, std::string_view text);
  static SideValue ObjectSide(const Core::Model::SheetObject& obj);
  static SideValue ChartSide(const Core::Model::SheetChart& chart);
  static SideValue NameSide(const Core::Model::DefinedName& name);
  static SideValue LineSide(std::string_view label);
  // The gap text as shown, "(3|4)"; stored without its brackets.
  static SideValue GapSide(std::string_view gap);
  // Nothing when ChartItem gives no text for the side.
  static std::optional<SideValue> ChartItemSide(const ChartItemDiff& item, const Core::Model::SheetChart& chart,
                                                bool isA);
};

}  // namespace Ruvex::UseCase
