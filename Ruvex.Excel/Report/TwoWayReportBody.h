#pragma once
// The body of a two-way book report sheet: one numbered unit per sheet pair
// with differences, then units for defined names, macros, queries and cell
// formatting. Item rows sit one outline level below their unit's row, so each
// unit collapses under it; the A side is on the left (C, D), the B side on the
// right (E, F), notes in G.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/ReportSheet.h"

namespace Ruvex::Excel::Report {

class TwoWayReportBody {
 public:
  using OptText = std::optional<std::string>;
  // A label and a value of one side of an item row.
  struct SideText {
    OptText Label;
    OptText Value;
  };
  using LinePair = std::pair<std::string, std::string>;
  using RowTexts = std::pair<SideText, SideText>;

  explicit TwoWayReportBody(ReportSheet& sheet) : sheet_(sheet) {}

  void Build(const Core::Comparison::BookComparison& book);

  // Rows of one-sided and moved lines, sorted so that a B-side run follows
  // the A lines it was inserted after.
  static std::vector<LinePair> LineRows(const Core::Common::RunList<Core::Matching::Correspondence>& pairs,
                                        const Core::Common::Pair<Core::Comparison::SharedRuns<int>>& redundant,
                                        const std::vector<Core::Comparison::LineMatchQuality>& moved,
                                        const std::function<std::string(int)>& label,
                                        const std::function<std::string(int)>& gap);
  static std::string Range(int first, int last, const std::function<std::string(int)>& label);
  static std::string RowGap(int gap);
  static std::string ColumnGap(int gap);

  // Rows for items of which one or both sides could not be read; `rowsA`
  // and `rowsB` are the items of each side, already as side texts.
  static std::vector<RowTexts> UnreadRows(bool unreadA, bool unreadB, const std::vector<SideText>& rowsA,
                                          const std::vector<SideText>& rowsB);

 private:
  std::int32_t NextNumber();
  void UnitRow(const OptText& nameA, const OptText& nameB, const OptText& note);
  void Banner(const std::string& title);
  void BlockTitle(const char* key);
  void NoteCell(ReportRow& row, const OptText& note);
  // One item row: both sides, the fill and how values and labels are shown,
  // each value's struck-out runs, and the note.
  struct Item {
    SideText A;
    SideText B;
    const std::string& Fill;
    bool ValuesFilled;
    OptText StrikesA;
    OptText StrikesB;
    bool PlainLabels;
    const OptText& Note;
  };
  void ItemRow(Item item);
  void GroupRows(const std::vector<LinePair>& items, bool marks);
  void SheetRows(const Core::Comparison::SheetComparison& comparison);
  template <class Unit>
  void CodeUnits(const Core::Comparison::SharedList<Core::Comparison::CodeUnitComparison<Unit>>& units,
                 const std::string& banner);
  void CodeRows(const Core::Comparison::SheetComparison& lines);
  template <class T>
  void UnreadCodeUnits(const std::optional<Core::Comparison::UnreadItems<T>>& items, Core::Comparison::UnreadPart part,
                       const std::string& banner);
  static std::string ValueFormat(const OptText& value);

  // The formats of an item row's four cells; a value's format depends on
  // whether it holds text.
  struct ItemFormats {
    CellFormat LabelA, LabelB;
    CellFormat ValueA[2], ValueB[2];  // [0] empty, [1] with text
  };
  const ItemFormats& ItemRowFormats(const std::string& fill, bool valuesFilled, bool plainLabels);

  ReportSheet& sheet_;
  std::int32_t counter_ = 0;
  FormatCache formats_;
  std::map<std::tuple<std::string, bool, bool>, ItemFormats> itemFormats_;
};

}  // namespace Ruvex::Excel::Report
