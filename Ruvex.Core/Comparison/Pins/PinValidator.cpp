/*
 * Checks the pins and anti-pins of an axis against the sheet extents and against each other, and
 * throws at the first contradiction. Validate derives the extents from the cells and runs
 * ValidateAxis for rows, then for columns. The localized flag travels down to every label and
 * message, where it selects either the localisation tables or the fixed texts held here.
 */
#include "Ruvex.Core/Comparison/Pins/PinValidator.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Pins/PinFilter.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Core::Comparison {

using Localization::FormatArg;
using Localization::Loc;

namespace {

// The texts of a comparison, whatever the interface language.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFixedTexts = {{
    {"Pin.OutOfRange", "{0}ピン {1}(A) ↔ {2}(B) が使用範囲外です（A は {3}〜{4}、B は {5}〜{6}）。"},
    {"Pin.AntiOutOfRange", "{0}アンチピンの {1} 側 {2} が使用範囲外です（{1} は {3}〜{4}）。"},
    {"Pin.Crossing",
     "{0}ピンが交差しています：({1}(A) ↔ {2}(B)) と ({3}(A) ↔ {4}(B))。ピンは A/B "
     "とも昇順（交差なし）で指定してください。"
     "{0}の入れ替わりは移動検出に任せるか、指定を見直してください。"},
    {"Pin.Conflict",
     "{0}ピン {1}(A) ↔ {2}(B) がアンチピンと矛盾しています。同じ対（または同じ行/列の全面禁止）を固定と禁止の両方に指定"
     "することはできません。"},
    {"Pin.Axis.Row", "行"},
    {"Pin.Axis.Column", "列"},
    {"Pin.Label.Row", "行{0}"},
    {"Pin.Label.Column", "{0}列"},
}};

// An unknown key comes back as its own text, so a missing entry shows up in the message instead of
// failing.
std::string_view FixedText(std::string_view key) {
  for (const auto& [k, text] : kFixedTexts)
    if (k == key) return text;
  return key;
}

template <class... Args>
std::string Text(bool localized, std::string_view key, const Args&... args) {
  if (localized) return Loc::Format(key, args...);
  // The extra empty argument keeps the array from having length zero, which C++ forbids, when a
  // text takes no arguments; the span leaves it out again.
  const FormatArg converted[] = {FormatArg(args)..., FormatArg("")};
  return Loc::FormatText(FixedText(key), std::span<const FormatArg>(converted, sizeof...(Args)));
}

}  // namespace

std::string PinValidator::Label(Axis axis, int index, bool localized) {
  // Column letters exist only for real columns; a negative index (which only
  // an out-of-range message shows) is written as its 1-based number instead.
  const std::string number =
      axis == Axis::Column && index >= 0 ? Model::A1::ColumnToLetters(index) : Model::A1::RowToLabel(index);
  return Text(localized, axis == Axis::Row ? "Pin.Label.Row" : "Pin.Label.Column", number);
}

std::string PinValidator::AxisName(Axis axis, bool localized) {
  const std::string_view key = axis == Axis::Row ? "Pin.Axis.Row" : "Pin.Axis.Column";
  return localized ? Loc::Get(key) : std::string(FixedText(key));
}

std::pair<int, int> PinValidator::Extents(const Model::Sheet& sheet) noexcept {
  int rows = 0, columns = 0;
  // Indexes are 0-based, so a last cell in row 5 gives a row extent of 6. A sheet without cells
  // has extents (0, 0), and every pin on it is out of range.
  for (const auto& cell : sheet.Cells()) {
    rows = std::max(rows, cell.Row() + 1);
    columns = std::max(columns, cell.Column() + 1);
  }
  return {rows, columns};
}

void PinValidator::Validate(const ComparisonOptions& options, const Model::Sheet& sheetA, const Model::Sheet& sheetB) {
  // Looks at the options' own pins alone; PerSheetPins play no part here. Without pins the walk
  // over all cells is saved.
  if (!PinFilter::HasRowPins(options) && !PinFilter::HasColumnPins(options)) return;
  const auto [rowsA, columnsA] = Extents(sheetA);
  const auto [rowsB, columnsB] = Extents(sheetB);
  ValidateAxis(Axis::Row, options.RowPins, options.RowAntiPins, options.ConsiderRowGaps, rowsA, rowsB, false);
  ValidateAxis(Axis::Column, options.ColumnPins, options.ColumnAntiPins, options.ConsiderColumnGaps, columnsA, columnsB,
               false);
}

void PinValidator::ValidateAxis(Axis axis, const PinMap& pins, const AntiPinList& antiPins, bool gapsConsidered,
                                int extentA, int extentB, bool localized) {
  // Pins on an axis without gaps are ignored, not reported as faults.
  if ((pins.empty() && antiPins.empty()) || !gapsConsidered) return;
  const auto label = [&](int index) { return Label(axis, index, localized); };
  const auto fail = [&](std::string_view key, const auto&... args) {
    throw Common::UserSideException(Text(localized, key, AxisName(axis, localized), args...));
  };
  // With an extent of 0 the last index would be -1; the floor of 0 keeps the range shown in a
  // message starting and ending at the first line.
  const int lastA = std::max(extentA - 1, 0), lastB = std::max(extentB - 1, 0);

  for (const auto& [a, b] : pins)
    if (a < 0 || b < 0 || a >= extentA || b >= extentB)
      fail("Pin.OutOfRange", label(a), label(b), label(0), label(lastA), label(0), label(lastB));

  for (const AntiPin& antiPin : antiPins) {
    // Needs no test for negative indexes, since the AntiPin constructor refuses them. When both
    // sides are out of range, A is the one reported.
    if (antiPin.A() && *antiPin.A() >= extentA)
      fail("Pin.AntiOutOfRange", "A", label(*antiPin.A()), label(0), label(lastA));
    else if (antiPin.B() && *antiPin.B() >= extentB)
      fail("Pin.AntiOutOfRange", "B", label(*antiPin.B()), label(0), label(lastB));
  }

  const std::vector<std::pair<int, int>> ordered(pins.begin(), pins.end());  // ascending A
  // The map already orders the pins by distinct A, so comparing neighbours is enough: if B rises
  // at each step, no two pins cross. Equal B counts as crossing as well: 2 -> 5 followed by 4 -> 5
  // fails because 5 <= 5, which keeps two A lines from sharing one B line.
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    const auto& [earlierA, earlierB] = ordered[i - 1];
    const auto& [laterA, laterB] = ordered[i];
    if (laterB <= earlierB) fail("Pin.Crossing", label(earlierA), label(earlierB), label(laterA), label(laterB));
  }

  for (const auto& [a, b] : pins)
    for (const AntiPin& antiPin : antiPins) {
      const bool forbidsPin =
          antiPin.A() ? *antiPin.A() == a && (!antiPin.B() || *antiPin.B() == b) : antiPin.B() && *antiPin.B() == b;
      if (forbidsPin) fail("Pin.Conflict", label(a), label(b));
    }
}

}  // namespace Ruvex::Core::Comparison
