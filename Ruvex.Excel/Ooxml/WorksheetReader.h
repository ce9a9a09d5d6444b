#pragma once
// The cells of one package worksheet: content text, struck ranges, R1C1
// formulas and the formula cells without a saved result, read in one pass over
// the worksheet part with the book's shared strings, strike flags, cell
// metadata, date system, external book paths and tables.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"
#include "Ruvex.Excel/Formula/TableRange.h"
#include "Ruvex.Excel/Ooxml/CellMetadata.h"
#include "Ruvex.Excel/Ooxml/CellTable.h"
#include "Ruvex.Excel/Ooxml/DateSystem.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/PackageTables.h"
#include "Ruvex.Excel/Ooxml/PositionMap.h"
#include "Ruvex.Excel/Ooxml/RichText.h"
#include "Ruvex.Excel/Ooxml/WorksheetCellStream.h"

namespace Ruvex::Excel {

// A text cell points past the shared strings.
class MissingSharedStringException : public std::runtime_error {
 public:
  MissingSharedStringException() : std::runtime_error("shared string index out of range") {}
};

// The book-wide context every worksheet of one read shares.
struct BookContext {
  // Shared, so that cells can refer to these texts instead of copying them.
  std::shared_ptr<const std::vector<RichText>> SharedStrings = std::make_shared<const std::vector<RichText>>();
  // SharedStringTable::LongTexts of them, which the cells refer to.
  std::vector<Core::Model::Cell::SharedText> LongStrings;
  std::vector<bool> StrikeFlags;
  bool StylesUnreadable = false;
  CellMetadata Metadata;
  DateSystem Dates;
  ExternalBookRefExpander::BookPaths BookPaths;
  std::vector<TableRange> Tables;
};

struct WorksheetCells {
  CellTable Cells;  // every cell element met, also those without a value
  std::vector<std::pair<int, int>> Uncached;
};

// One formula that applies to every cell of a range (legacy array, data table).
struct RangeFormula {
  CellRange Range;
  std::string Text;  // display text, before R1C1 normalisation
  friend bool operator==(const RangeFormula&, const RangeFormula&) = default;
};

class WorksheetReader {
 public:
  // An array formula range larger than this is a malformed worksheet part.
  static constexpr std::uint64_t MaxArrayCells = 1ull << 24;

  static WorksheetCells ReadCells(const ZipArchive& archive, const std::string& part, const BookContext& book,
                                  bool readFormulas, std::vector<HyperlinkElement>& hyperlinks);

  struct Content {
    ContentText Text;
    std::optional<std::string> Strikes;
  };
  // Content text (a shared string is referred to, not copied, or given by
  // its index when `refer` is false; an inline string and a number are
  // borrowed from `c` or, a number made normal, from `scratch`, so the result
  // lives no longer than either) and strike ranges of one cell.
  static Content CellContent(const CellElement& c, const BookContext& book, const std::string& part,
                             std::string& scratch, bool refer = true);
  static bool IsUncachedFormula(const CellElement& c);
  static bool IsDynamicArray(const CellElement& c, const CellMetadata& metadata);
  static std::string DataTableText(const FormulaElement& f);
};

}  // namespace Ruvex::Excel
