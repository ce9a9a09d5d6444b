#pragma once
// The body of a three-way book report sheet: one block per changed sheet
// (its rows, columns, cells, comments, objects and charts), then blocks for
// defined names, macros, queries and unread formatting. Every item row shows
// A (C to E), the origin (F, G) and B (H to J) side by side, what each side
// did, a conflict mark in K and unread notes in L. Made for one sheet and
// dropped after it.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/ReportSheet.h"

namespace Ruvex::Excel::Report {

class ThreeWayReportBody {
 public:
  using OptText = std::optional<std::string>;
  using ThreeWayMark = Core::Comparison::ThreeWay::ThreeWayMark;
  using MarkSide = Core::Comparison::ThreeWay::MarkSide;
  using Missing = std::optional<Core::Comparison::ThreeWay::ThreeWayMissing>;

  enum class UnitKind { Sheet = 0, Module = 1, Query = 2 };
  // Which words column E and J show for what a side did.
  enum class Words { Op, UnitOp, UnitWords, None };

  // `numbered`: a stand-alone sheet, whose blocks are numbered in column B.
  ThreeWayReportBody(ReportSheet& sheet, Missing missing, bool numbered);

  void Build(const Core::Comparison::ThreeWay::ThreeWayBookComparison& comparison);

  // "Changed" ("?" when uncertain), "Added", "Deleted", "Moved", or nothing.
  static std::string Op(const MarkSide& side, bool uncertain);
  // What a unit row says a side did: added, deleted or renamed only.
  static std::string UnitOp(const MarkSide& side);
  // A place of a line run: one label, or the first and last joined by "-".
  static std::string Range(int first, int last, std::string (*label)(int));
  // Origin keys first, then A's additions, then B's; by the first key, case ignored.
  template <class T, class Key>
  static std::vector<const T*> Ordered(const std::vector<T>& items, Key keyO, Key keyA, Key keyB);

 private:
  struct Side {
    OptText Label;
    OptText Text;
    OptText Strikes;
  };
  struct Item {
    const ThreeWayMark& Mark;
    Side A, O, B;
    std::string Fill = "fill=theme9~0.8";
    OptText SecondFill;
    bool Grey = true;
    bool Red = true;
    bool PlainLabels = false;
    std::optional<std::pair<bool, bool>> Edges;  // top, bottom
    Words Ops = Words::Op;
    OptText Note;
  };

  // The formats of an item row's cells C to J.
  struct ItemFormats {
    const CellFormat *LabelA, *TextA, *WordsA, *LabelO, *TextO, *LabelB, *TextB, *WordsB;
  };
  const ItemFormats& ItemRowFormats(const Item& item, bool red, bool aChanged, bool bChanged, bool aEmpty, bool bEmpty);

  std::int32_t NextNumber();
  void NumberCell(ReportRow& row, std::int32_t n);
  void NoteCell(ReportRow& row, const OptText& note);
  void ConflictCell(ReportRow& row, const ThreeWayMark& mark);
  void UnitRow(std::int32_t n, const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit, const ThreeWayMark& mark,
               const OptText& note);
  void Banner(std::int32_t n, const std::string& title);
  void BlockTitle(const char* key);
  void ItemRow(const Item& item);
  void SheetRows(const Core::Comparison::ThreeWay::ThreeWaySheetComparison& contents);
  void LineRow(const Core::Comparison::ThreeWay::ThreeWayLineChange& first,
               const Core::Comparison::ThreeWay::ThreeWayLineChange& last, std::string (*label)(int),
               std::string (*gap)(int), bool firstRun);
  template <class Value, class Strike>
  void CellRow(const Core::Comparison::ThreeWay::ThreeWayCellChange& change, const ThreeWayMark& mark,
               const Core::Comparison::ThreeWay::ThreeWaySheetComparison& contents, const Value& value,
               const Strike& strike, bool content);
  void ObjectRow(const Core::Comparison::ThreeWay::ThreeWayObjectChange& change);
  void ChartRows(const Core::Comparison::ThreeWay::ThreeWayChartChange& change);
  void NameRow(const Core::Comparison::ThreeWay::ThreeWayNameChange& change);
  void CodeUnits(
      const std::optional<Core::Comparison::SharedList<Core::Comparison::ThreeWay::ThreeWayUnitComparison>>& units,
      const std::string& title, UnitKind kind);
  void CodeUnitRow(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit, const ThreeWayMark& mark,
                   UnitKind kind);
  void CodeRows(const Core::Comparison::ThreeWay::ThreeWaySheetComparison& contents, UnitKind kind);
  void StylesBlock(const Core::Comparison::ThreeWay::ThreeWayBookComparison& comparison);

  std::string Gone(Core::Common::Side side) const;
  std::string UnitGone(Core::Common::Side side, UnitKind kind) const;
  std::string WordsFor(Words words, const MarkSide& side, bool uncertain) const;
  // The A1 address a cell of the origin has on the other side of `comparison`.
  std::string MappedAddress(const Core::Comparison::SheetComparison& comparison, int row, int column);
  const std::vector<int>& Map(const Core::Comparison::SheetComparison& comparison, bool rows);

  ReportSheet& sheet_;
  Missing missing_;
  bool numbered_;
  bool unitUnreadable_ = false;
  std::int32_t counter_ = 0;
  std::map<std::pair<const Core::Comparison::SheetComparison*, bool>, std::vector<int>> maps_;
  FormatCache formats_;  // node-based: the formats stay where they are
  std::unordered_map<std::string, ItemFormats> itemFormats_;
};

template <class T, class Key>
std::vector<const T*> ThreeWayReportBody::Ordered(const std::vector<T>& items, Key keyO, Key keyA, Key keyB) {
  struct Entry {
    const T* Item;
    int Group;
    std::optional<std::string> SortKey;
  };
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (const T& item : items) {
    std::optional<std::string> o = keyO(item), a = keyA(item), b = keyB(item);
    const int group = o ? 0 : a ? 1 : 2;
    entries.push_back({&item, group, o ? o : a ? a : b});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    if (x.Group != y.Group) return x.Group < y.Group;
    return Core::Text::CompareOrdinalIgnoreCase(x.SortKey.value_or(""), y.SortKey.value_or("")) < 0;
  });
  std::vector<const T*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.Item);
  return out;
}

}  // namespace Ruvex::Excel::Report
