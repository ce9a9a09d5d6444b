#pragma once
// One pass over a worksheet part: every `c` element with its position, read
// into a reusable record instead of an element tree (a worksheet may hold
// millions of cells), and the links of every `hyperlink` element collected on
// the way.
// Positions follow the `r` attributes, or count on from the previous cell and
// row; a position beyond the sheet limits fails as an unreadable part.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

// A formula element of a cell: its attributes and text.
struct FormulaElement {
  std::vector<std::pair<std::string, std::string>> Attributes;  // without namespace
  std::string Text;                                             // raw, all descendant text
  std::optional<std::string> Space;                             // xml:space of the element

  const std::string* Attr(std::string_view name) const noexcept {
    for (const auto& [n, v] : Attributes) {
      if (n == name) return &v;
    }
    return nullptr;
  }
};

struct CellElement {
  std::optional<std::string> R, T, S, Vm, Cm;
  std::optional<std::string> Space;  // xml:space of the cell
  int ValueCount = 0;                // `v` children
  std::string FirstValue;            // raw text of the first `v`
  std::optional<std::string> FirstValueSpace;
  bool LastValueEmpty = true;
  std::optional<RichText> Inline;        // first `is`
  std::vector<FormulaElement> Formulas;  // `f` children in order
  bool HasValue() const noexcept { return ValueCount > 0; }

  // The first `v` under the xml:space rule, escapes decoded when asked.
  std::string ValueText(bool decode) const;
  const FormulaElement* FirstFormula() const noexcept { return Formulas.empty() ? nullptr : &Formulas.front(); }
};

// A `hyperlink` element: the attributes its link is made of, an absent one
// empty. Kept as texts rather than an element tree, as a sheet may hold a
// million of them.
struct HyperlinkElement {
  std::string Ref;
  std::string RelationshipId;  // the r:id
  std::string Location;
  std::string Tooltip;
};

// Where a stream over one chunk of a part begins: a chunk starts at the part's
// start or at a `row` element of its sheet data.
struct CellChunkStart {
  std::string_view Reopen;  // start tags that reopen the elements open there; empty at the part's start
  std::optional<int> Row;   // the row the cells before it ended in; none when not known yet
};

// Where it ended.
struct CellChunkEnd {
  bool Whole = false;   // the part ended in the chunk, read by the fast path
  bool AtRows = false;  // read by the fast path to its end, which lies between rows of the sheet data
  std::string Reopen;   // then: the start tags reopening the open elements, without line breaks
  int Row = -1;         // the row its cells ended in
};

// Thrown when a chunk's first row (or cell) takes its place from the rows
// before the chunk, and those are not known.
struct CellChunkNeedsRow {};

class WorksheetCellStream {
 public:
  // Spreadsheet applications allow some 66,000 hyperlinks per worksheet.
  static constexpr std::size_t MaxHyperlinks = 1u << 20;
  using CellVisitor = std::function<void(int row, int column, const CellElement& cell)>;
  using DimensionVisitor = std::function<void(const std::string& ref)>;
  // `hyperlinks` may be null when they are not wanted; `part` names failures.
  // `dimension` (optional) sees the `ref` of the sheet's dimension element.
  static void Stream(Formats::ByteSource& source, const std::string& part, const CellVisitor& visit,
                     std::vector<HyperlinkElement>* hyperlinks, const DimensionVisitor& dimension = {});

  // The same over one chunk of the part's bytes (`last`: the part ends with
  // it), by the fast path alone. The events are those the whole part gives
  // for these bytes only where the end says so: read whole, or read to its
  // end at the level of rows. Links are collected without being counted
  // (see CountLink).
  static CellChunkEnd StreamChunk(std::string_view bytes, bool last, const CellChunkStart& start,
                                  const std::string& part, const CellVisitor& visit,
                                  std::vector<HyperlinkElement>* hyperlinks, const DimensionVisitor& dimension = {});

  // Counts one more link of `links` with `guard`, as Stream does while reading.
  static void CountLink(Formats::GrowthGuard& guard, const std::vector<HyperlinkElement>& links,
                        const HyperlinkElement& link);
};

}  // namespace Ruvex::Excel
