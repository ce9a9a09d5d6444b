/*
 * Streams a worksheet part from input to output, laying a plan's marks over it and passing most of
 * it through as read. SheetRewrite is driven by the rewriter's callbacks: OnElement sorts elements
 * by interned name and depth, OnRow and OnCell set formats, and BeforeEnd adds cells and rows that
 * the source lacks. The lookups made from the plan sit in a PlanIndex, which rewrites of single
 * chunks share. Rows, and cells within a row, are expected in ascending order, because the queues
 * of missing ones are walked forwards only.
 */
#include "Ruvex.Excel/Painting/Package/WorksheetPainter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <unordered_map>
#include <vector>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Painting/Package/AddressesByRow.h"
#include "Ruvex.Excel/Painting/Package/ChunkedSheetRewrite.h"
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Package/PaintNumbers.h"
#include "Ruvex.Excel/Painting/Package/SheetViews.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

namespace Ruvex::Excel {

using Formats::XmlStreamWriter;

namespace {

constexpr std::string_view kConditionalFormatsExt = "{78C0D931-6437-407d-A8EE-F0AAD7539E65}";
constexpr int kColumnCount = OoxmlParts::MaxColumns;

// A1 text into (row, column); false for what A1 refuses.
bool ParseAddress(std::string_view text, int& row, int& column) {
  Core::Model::A1::Position p;
  if (!Core::Model::A1::TryParse(text, p)) return false;
  row = p.first;
  column = p.second;
  return true;
}

// A cell's start tag, as a plain tag names it: one letter, compared as such
// for every cell copied as read.
bool IsCellTag(std::string_view name) { return name.size() == 1 && name[0] == 'c'; }

// Elements the sheet's rewrite looks for at any depth.
bool HandledAnywhere(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kHandled{
      "conditionalFormatting", "sheetViews", "sheetFormatPr", "sheetPr", "cols", "sheetData"};
  // The shortest handled name has four letters, so frequent short names such as c, v and f are
  // dismissed without a search.
  return name.size() >= 4 && std::find(kHandled.begin(), kHandled.end(), name) != kHandled.end();
}

// Accepts a row's content for a copy as read where a rewrite without a plan
// changes none of it: only cells below the row, and none of the elements it
// looks for.
class PlainRowContent final : public Formats::XmlPlainTagFilter {
 public:
  bool Accept(const Formats::XmlPlainTag& tag) override {
    // Depth counts from the row's content here: 0 is a cell, 1 what the cell holds.
    return tag.Depth == 0 ? IsCellTag(tag.Name) : !HandledAnywhere(tag.Name);
  }
};

// Into the first unprefixed attribute of that name in place, else as the first attribute.
void SetOrInsertFirst(XmlAttrList& list, std::string_view local, const std::string& value) {
  for (XmlAttr& a : list) {
    if (a.Prefix.empty() && a.Local == local) {
      a.Ns.clear();
      a.Value = value;
      return;
    }
  }
  list.insert(list.begin(), XmlAttr{{}, std::string(local), {}, value});
}

// A row that is to appear in the output even if the source has no element for it. Fill is unset
// for a row that is listed just because differing cells lie in it; such a row is written without a
// format of its own.
struct BandRow {
  int Row;
  std::optional<std::string> Fill;
  bool Moved;
};

// What the plan comes to for the rewrite, built once and shared by the
// rewrites of a part's chunks.
struct PlanIndex {
  // Indexed by zero-based column, one byte of flags each; RowTable below does the same for rows.
  std::vector<std::uint8_t> ColumnFlags;
  AddressesByRow DiffCells;
  AddressesByRow UnknownCells;
  std::vector<std::uint8_t> RowTable;
  std::vector<int> RedundantColumnsOfMovedRows;
  std::vector<BandRow> Band;  // rows the source may lack, by row
};

class SheetRewrite final : public RowsRewriteHandler {
 public:
  // The rewrite for a whole part. It keeps references to its arguments, which must outlive it.
  // Without a plan no index is filled, and the code that reads the index runs only under a plan.
  // Without a legend id the drawing reference counts as written from the start, so the places that
  // would write it are passed by.
  SheetRewrite(const SheetPaintPlan* plan, StylesBuilder& styles, const PaintColors& colors, const SheetViewState& view,
               const PaintRevealSpec& reveal, const std::optional<std::string>& legendRelId)
      : plan_(plan),
        styles_(styles),
        colors_(colors),
        view_(view),
        reveal_(reveal),
        legendRelId_(legendRelId),
        index_(std::make_shared<PlanIndex>()),
        columnFlags_(index_->ColumnFlags),
        diffCells_(index_->DiffCells),
        unknownCells_(index_->UnknownCells),
        rowTable_(index_->RowTable),
        redundantColumnsOfMovedRows_(index_->RedundantColumnsOfMovedRows),
        band_(index_->Band),
        drawingRefWritten_(!legendRelId) {
    if (plan_) PreparePlan();
  }

  // A rewrite of one chunk of rows of `main`'s part, starting from `start`;
  // its style numbers go to `requests`.
  SheetRewrite(const SheetRewrite& main, const RowCarry& start, ChunkStyleRequests& requests)
      : defaultRowHeight(main.defaultRowHeight),
        defaultColWidth(main.defaultColWidth),
        plan_(main.plan_),
        styles_(main.styles_),
        colors_(main.colors_),
        view_(main.view_),
        reveal_(main.reveal_),
        legendRelId_(main.legendRelId_),
        index_(main.index_),
        columnFlags_(index_->ColumnFlags),
        diffCells_(index_->DiffCells),
        unknownCells_(index_->UnknownCells),
        rowTable_(index_->RowTable),
        redundantColumnsOfMovedRows_(index_->RedundantColumnsOfMovedRows),
        band_(index_->Band),
        bandHead_(start.BandHead),
        requests_(&requests),
        currentRow_(start.Row),
        tabWritten_(true),
        drawingRefWritten_(true),
        sheetViewsWritten_(true),
        colsWritten_(true) {}

  // What a rewrite has to know to start between two rows: the number of the last row, from which
  // unnumbered rows count on, and the place reached in the queue of missing rows.
  RowCarry Carry() const override { return RowCarry{currentRow_, bandHead_}; }
  void Continue(const RowCarry& carry) override {
    currentRow_ = carry.Row;
    bandHead_ = carry.BandHead;
  }
  // Passing row `row` leaves the inserted rows up to it behind.
  RowCarry AfterRow(int row) const override {
    // With queued rows 3, 7 and 9, passing row 7 gives place 2: rows 3 and 7 are behind, and 9 is
    // next.
    auto after = std::upper_bound(band_.begin(), band_.end(), row, [](int r, const BandRow& b) { return r < b.Row; });
    return RowCarry{row, static_cast<std::size_t>(after - band_.begin())};
  }
  bool AtRows() const override { return sheetDataOpen_; }
  bool Unusual() const override { return unusual_; }
  std::unique_ptr<RowsRewriteHandler> NewChunk(const RowCarry& start, ChunkStyleRequests& requests) const override {
    return std::make_unique<SheetRewrite>(*this, start, requests);
  }

  // Names are interned once here, so that OnElement and the end callbacks can compare pointers
  // instead of text. It must run before any element is handled, as the pointers are null until
  // then.
  void Begin(const std::function<const char*(std::string_view)>& intern) override {
    sheetPr_ = intern("sheetPr");
    sheetViews_ = intern("sheetViews");
    sheetFormatPr_ = intern("sheetFormatPr");
    cols_ = intern("cols");
    sheetData_ = intern("sheetData");
    row_ = intern("row");
    c_ = intern("c");
    conditionalFormatting_ = intern("conditionalFormatting");
    ext_ = intern("ext");
    r_ = intern("r");
    uri_ = intern("uri");
    zeroHeight_ = intern("zeroHeight");
    defaultRowHeight_ = intern("defaultRowHeight");
    defaultColWidth_ = intern("defaultColWidth");
    drawing_ = intern("drawing");
    // The elements that the schema places after drawing. The legend's reference has to go before
    // the first of them that the sheet contains.
    static constexpr std::array<std::string_view, 9> kFollowers{"legacyDrawing",   "legacyDrawingHF", "drawingHF",
                                                                "picture",         "oleObjects",      "controls",
                                                                "webPublishItems", "tableParts",      "extLst"};
    for (std::size_t i = 0; i < kFollowers.size(); ++i) followers_[i] = intern(kFollowers[i]);
  }

  // Depth 0 is the worksheet element, 1 its children such as sheetData, 2 a row and 3 a cell. The
  // order of the tests matters: elements still owed to the output are written before the current
  // element is, since that is the last moment at which they come in schema order. The result tells
  // the rewriter whether the element is still to be copied, has been dealt with whole, or has had
  // its start tag written.
  ElementHandling OnElement(XmlRewriteElement& e) override {
    const char* name = e.LocalName();
    const int depth = e.Depth();
    // A chunk holds rows and their cells; what sits elsewhere, or what the
    // rewrite carries past rows (views, formats, columns), is left to the
    // rewrite in one pass.
    if (requests_ && (depth <= 1 || (depth == 2 && name != row_) || (depth == 3 && name != c_) || name == sheetPr_ ||
                      name == sheetViews_ || name == sheetFormatPr_ || name == cols_ || name == sheetData_)) {
      unusual_ = true;
      e.SkipSubtree();
      return ElementHandling::ConsumedSubtree;
    }
    // Below the cells only the rules that hold at any depth can apply; most
    // elements of a sheet are there (values, formulas, inline text).
    if (depth > 3 && name != conditionalFormatting_ && name != sheetViews_ && name != sheetFormatPr_ &&
        name != sheetPr_ && name != cols_ && name != sheetData_) {
      return ElementHandling::Default;
    }
    XmlStreamWriter& w = e.Writer();

    // sheetPr must be the first child of the worksheet. If another child comes first the sheet has
    // none, and one is made to carry the tab colour.
    if (plan_ && !tabWritten_ && depth == 1 && name != sheetPr_) {
      WriteSheetPr(w, nullptr);
      tabWritten_ = true;
    }
    if (!drawingRefWritten_ && depth == 1 && name == drawing_) {
      // The sheet names a drawing part that the package lacks; a sheet has one
      // drawing, so the legend's takes the place of the missing one.
      WorksheetPainter::WriteDrawingReference(w, *legendRelId_);
      drawingRefWritten_ = true;
      e.SkipSubtree();
      return ElementHandling::ConsumedSubtree;
    }
    // There is no return here: the follower itself still goes through the rules below, which
    // matters for extLst and its entries.
    if (!drawingRefWritten_ && depth == 1 && IsFollower(name)) {
      WorksheetPainter::WriteDrawingReference(w, *legendRelId_);
      drawingRefWritten_ = true;
    }
    if (name == conditionalFormatting_) {
      e.SkipSubtree();
      return ElementHandling::ConsumedSubtree;
    }
    // The newer kind of conditional format sits in an extension entry and is dropped like the
    // plain one above. The identifier is decoded first and compared without case, as its letters
    // may be written either way.
    if (name == ext_ && depth == 2) {
      auto uri = e.RawValue(uri_);
      if (uri && Core::Text::EqualsOrdinalIgnoreCase(Formats::XmlAttributes::DecodeAttributeValue(*uri),
                                                     kConditionalFormatsExt)) {
        e.SkipSubtree();
        return ElementHandling::ConsumedSubtree;
      }
    }
    if (view_.Reset) {
      if (name == sheetViews_) {
        sheetViewsWritten_ = true;
        e.ReadSubtree([this](std::unique_ptr<XmlElement> views, XmlStreamWriter& out) {
          SheetViews::ApplySheetViewState(*views, view_);
          XmlDom::Write(out, *views);
        });
        return ElementHandling::ConsumedSubtree;
      }
      // The schema places sheetViews before these three. Reaching one of them without having seen
      // any views means the sheet has none; only a selected sheet then needs new ones.
      if (view_.Selected && !sheetViewsWritten_ && depth == 1 &&
          (name == sheetFormatPr_ || name == cols_ || name == sheetData_)) {
        XmlDom::Write(w, *SheetViews::NewSelectedSheetViews());
        sheetViewsWritten_ = true;
      }
    }
    if (name == sheetFormatPr_) {
      // The defaults are remembered while passing by: the row height is later written into painted
      // rows, the column width is used when columns are revealed. Both uses rely on sheetFormatPr
      // standing before cols and sheetData.
      if (auto v = e.RawValue(defaultRowHeight_)) defaultRowHeight = Formats::XmlAttributes::DecodeAttributeValue(*v);
      if (auto v = e.RawValue(defaultColWidth_)) defaultColWidth = Formats::XmlAttributes::DecodeAttributeValue(*v);
      // zeroHeight hides the rows that do not say otherwise, so revealing a sheet takes it out.
      if (reveal_.Reveal && e.RawValue(zeroHeight_)) {
        e.ReadSubtree([](std::unique_ptr<XmlElement> format, XmlStreamWriter& out) {
          XmlDom::RemoveAttr(*format, "zeroHeight");
          XmlDom::Write(out, *format);
        });
        return ElementHandling::ConsumedSubtree;
      }
      return ElementHandling::Default;
    }
    // Arriving at sheetData without having met cols means that the sheet has none, so painted
    // columns need a new element, written just ahead of the rows. BuildPaintedCols may return
    // null, and nothing is written then.
    if (plan_ && !colsWritten_ && name == sheetData_ &&
        (!plan_->RedundantColumns.empty() || !plan_->MovedColumns.empty())) {
      if (auto cols = BuildPaintedCols(nullptr)) XmlDom::Write(w, *cols);
      colsWritten_ = true;
    }
    if (name == sheetPr_) {
      tabWritten_ = true;
      // A sheet without a plan loses its tab colour too, so that the colours left on the tabs are
      // those of the marks.
      e.ReadSubtree([this](std::unique_ptr<XmlElement> pr, XmlStreamWriter& out) {
        if (plan_) {
          WriteSheetPr(out, pr.get());
        } else {
          WriteSheetPrTabCleared(out, *pr);
        }
      });
      return ElementHandling::ConsumedSubtree;
    }
    if (name == cols_ && (plan_ || reveal_.Reveal)) {
      if (plan_) colsWritten_ = true;
      e.ReadSubtree([this](std::unique_ptr<XmlElement> cols, XmlStreamWriter& out) {
        // Revealing comes before painting, because BuildPaintedCols copies each column range into
        // the pieces it writes; the copies then carry the revealed state.
        if (reveal_.Reveal) HiddenContent::RevealCols(*cols, reveal_, defaultColWidth);
        if (!plan_) {
          XmlDom::Write(out, *cols);
        } else if (auto painted = BuildPaintedCols(cols.get())) {
          XmlDom::Write(out, *painted);
        }
      });
      return ElementHandling::ConsumedSubtree;
    }
    if (name == sheetData_ && depth == 1) sheetDataOpen_ = true;
    // Without a plan, rows need at most revealing. The start tag is written first and the content
    // is then copied in bulk, as far as PlainRowContent accepts it; the remainder comes back
    // through the normal callbacks.
    if (!plan_) {
      if (name != row_ || depth != 2) return ElementHandling::Default;
      if (reveal_.Reveal) {
        e.ReadAttributes(attributes_);
        HiddenContent::RevealRow(attributes_, reveal_);
        e.WriteStartTag(attributes_);
      } else {
        e.CopyStartTag();
      }
      PlainRowContent content;
      e.CopyContentAsRead(content);
      return ElementHandling::WroteInPlace;
    }
    if (name == c_ && depth == 3) return OnCell(e);
    if (name == row_ && depth == 2) return OnRow(e);
    return ElementHandling::Default;
  }

  // The last chance to add something inside an element that is closing. A row gets the queued
  // cells beyond its last one, sheetData gets the queued rows beyond its last one, and the
  // worksheet gets the legend's drawing reference if no element that must follow it has turned up.
  void BeforeEnd(const char* name, int depth, XmlStreamWriter& w) override {
    if (name == row_ && depth == 2) cellRuns_ = false;
    // A chunk should close nothing but rows and what is in them. The end of an element further out
    // means that the text was not cut as expected.
    if (requests_ && depth < 2) unusual_ = true;
    if (name == sheetData_ && depth == 1) sheetDataOpen_ = false;
    if (!drawingRefWritten_ && depth == 0) {
      WorksheetPainter::WriteDrawingReference(w, *legendRelId_);
      drawingRefWritten_ = true;
    }
    if (!plan_) return;
    if (name == row_ && depth == 2) {
      while (cellHead_ < cellQueue_.size()) WriteMaterializedCell(w, bandRowNumber_, cellQueue_[cellHead_++]);
    } else if (name == sheetData_ && depth == 1) {
      // Every row still queued lies below this limit, so the queue is emptied.
      FlushBandRowsBefore(w, INT_MAX);
    }
  }

  void AfterEnd(const char* name, int depth, XmlRewriteElement& e) override {
    // A cell that OnCell had to handle ends the copying in bulk; it is taken up again right behind
    // that cell.
    if (cellRuns_ && depth == 3 && name == c_) e.CopyRunAsRead(untouched_);
  }

  std::optional<std::string> defaultRowHeight;
  std::optional<std::string> defaultColWidth;

 private:
  class UntouchedCells final : public Formats::XmlPlainTagFilter {
   public:
    explicit UntouchedCells(SheetRewrite& rewrite) : rewrite_(rewrite) {}
    bool Accept(const Formats::XmlPlainTag& tag) override { return rewrite_.UntouchedCell(tag); }

   private:
    SheetRewrite& rewrite_;
  };

  // In a row neither one-sided nor moved, in a sheet without such columns: a
  // cell of the row itself (the walk still in it) that is neither painted nor
  // dotted and before the next cell to be written in its place is written as
  // read, and so is all it holds but the elements dropped anywhere. Taking
  // it, OnCell's walk along the row goes on past it.
  bool UntouchedCell(const Formats::XmlPlainTag& tag) {
    if (tag.Depth > 0) return !HandledAnywhere(tag.Name);
    if (!IsCellTag(tag.Name)) return false;
    const std::string_view r = tag.Value("r");
    int row = 0, column = 0;
    // A cell whose address is missing, unreadable or in another row ends the run and goes to
    // OnCell, which works out its place.
    if (!ParseAddress(r, row, column) || row != currentRow_ || row != bandRowNumber_) return false;
    // With column 4 next in the queue, a cell in column 4 or 5 stops the run, so that OnCell can
    // first drop or write the queued one.
    if (cellHead_ < cellQueue_.size() && column >= cellQueue_[cellHead_]) return false;
    const RowFlags& flags = FlagsOf(row);
    if (flags.DiffCells.Holds(column, r, plan_->DiffCellAddresses) ||
        flags.UnknownCells.Holds(column, r, plan_->UnknownCellAddresses)) {
      return false;
    }
    // A run cut short before this cell leaves it to OnCell, which sets the same.
    currentColumn_ = column;
    return true;
  }

  // The two parts are independent: a cell may have a fill, dots, both or neither. Dots together
  // with a fill are drawn over its colour.
  struct Decision {
    std::optional<std::string> Fill;
    bool Unknown = false;
  };
  struct RowFlags {
    bool Redundant = false;
    bool Moved = false;
    // The row's differing and unknown cells.
    AddressesByRow::Cells DiffCells;
    AddressesByRow::Cells UnknownCells;
  };
  // Bits, since a row or column may be in several sets of the plan at once; Decide settles which
  // one shows. kAddressRow says that single cells of the row are listed, so that other rows need
  // no lookup of cells.
  enum : std::uint8_t { kRedundantColumn = 1, kMovedColumn = 2 };
  enum : std::uint8_t { kRedundantRow = 1, kMovedRow = 2, kAddressRow = 4 };
  // Rows beyond this are looked up in the plan's sets instead of a table.
  static constexpr int kRowTableLimit = 1 << 21;

  // Turns the plan's sets into tables that can be asked for each cell at little cost. The cell
  // lists must be in place before the band queue is built, as it takes rows from diffCells_.
  void PreparePlan() {
    columnFlags_.assign(kColumnCount, 0);
    for (int c : *plan_->RedundantColumns) {
      // Columns outside the sheet's range get no flag here; ColumnFlags asks the plan's sets for
      // those.
      if (c >= 0 && c < kColumnCount) columnFlags_[static_cast<std::size_t>(c)] |= kRedundantColumn;
    }
    for (int c : *plan_->MovedColumns) {
      if (c >= 0 && c < kColumnCount) columnFlags_[static_cast<std::size_t>(c)] |= kMovedColumn;
    }
    diffCells_ = AddressesByRow(plan_->DiffCellAddresses);
    unknownCells_ = AddressesByRow(plan_->UnknownCellAddresses);
    for (const AddressesByRow* cells : {&diffCells_, &unknownCells_}) {
      for (int row : cells->Rows()) MarkRow(row, kAddressRow);
    }
    for (int row : *plan_->RedundantRows) MarkRow(row, kRedundantRow);
    for (int row : *plan_->MovedRows) MarkRow(row, kMovedRow);
    // In a moved row the row's own format covers its blank cells, yet a redundant column outranks
    // a moved row in Decide. Real cells are therefore needed where the two cross, and these are
    // their columns.
    if (!plan_->MovedRows.empty() && !plan_->RedundantColumns.empty()) {
      redundantColumnsOfMovedRows_.assign(plan_->RedundantColumns.begin(), plan_->RedundantColumns.end());
      std::sort(redundantColumnsOfMovedRows_.begin(), redundantColumnsOfMovedRows_.end());
    }
    BuildBandRowQueue();
  }

  // Gathers the rows that must exist in the output. A row in several sets is entered once, by the
  // strongest: redundant, then moved, then merely holding differing cells. Rows with nothing but
  // unknown cells are not entered, so no row is made up for them.
  void BuildBandRowQueue() {
    for (int row : *plan_->RedundantRows) band_.push_back(BandRow{row, plan_->RowFill(row, colors_.Redundant), false});
    for (int row : *plan_->MovedRows) {
      if (!plan_->RedundantRows->contains(row)) band_.push_back(BandRow{row, colors_.Moved, true});
    }
    for (int row : diffCells_.Rows()) {
      if (!plan_->RedundantRows->contains(row) && !plan_->MovedRows->contains(row)) {
        band_.push_back(BandRow{row, std::nullopt, false});
      }
    }
    // Both FlushBandRowsBefore, which walks the queue forwards, and the binary search in AfterRow
    // depend on this order.
    std::stable_sort(band_.begin(), band_.end(), [](const BandRow& a, const BandRow& b) { return a.Row < b.Row; });
  }

  bool IsFollower(const char* name) const {
    return std::find(followers_.begin(), followers_.end(), name) != followers_.end();
  }

  void MarkRow(int row, std::uint8_t flag) {
    // Such rows are not lost: FlagsOf looks beyond the table into the plan's sets.
    if (row < 0 || row >= kRowTableLimit) return;
    if (static_cast<std::size_t>(row) >= rowTable_.size()) rowTable_.resize(static_cast<std::size_t>(row) + 1, 0);
    rowTable_[static_cast<std::size_t>(row)] |= flag;
  }

  // Remembers the answer for the last row asked, since cells come row by row. The reference points
  // to that single memory and changes with the next call for a different row; whoever needs it
  // longer must copy it, as OnRow does. The hints let the next search start from the place of the
  // last one.
  const RowFlags& FlagsOf(int row) {
    if (row == flagsRow_) return flags_;
    flagsRow_ = row;
    rowFill_.reset();
    std::uint8_t f = 0;
    if (row >= 0 && row < kRowTableLimit) {
      if (static_cast<std::size_t>(row) < rowTable_.size()) f = rowTable_[static_cast<std::size_t>(row)];
    } else {
      if (plan_->RedundantRows->contains(row)) f |= kRedundantRow;
      if (plan_->MovedRows->contains(row)) f |= kMovedRow;
      f |= kAddressRow;  // looked up below
    }
    flags_.Redundant = f & kRedundantRow;
    flags_.Moved = f & kMovedRow;
    flags_.DiffCells = {};
    flags_.UnknownCells = {};
    if (f & kAddressRow) {
      flags_.DiffCells = diffCells_.Find(row, diffHint_);
      flags_.UnknownCells = unknownCells_.Find(row, unknownHint_);
    }
    return flags_;
  }

  std::uint8_t ColumnFlags(int column) const {
    if (column >= 0 && column < kColumnCount) return columnFlags_[static_cast<std::size_t>(column)];
    std::uint8_t f = 0;
    if (plan_->RedundantColumns->contains(column)) f |= kRedundantColumn;
    if (plan_->MovedColumns->contains(column)) f |= kMovedColumn;
    return f;
  }

  // The remembered fill belongs to the row that FlagsOf was last asked about, which is what clears
  // it. Call this only after FlagsOf for the same row.
  const std::string& RedundantRowFill(int row) {
    if (!rowFill_) rowFill_ = plan_->RowFill(row, colors_.Redundant);
    return *rowFill_;
  }

  // Column fills recur in each row, so they are kept for the whole pass. The reference stays valid
  // as the map grows, because an unordered_map does not move its elements.
  const std::string& RedundantColumnFill(int column) {
    auto it = columnFills_.find(column);
    if (it == columnFills_.end()) it = columnFills_.emplace(column, plan_->ColumnFill(column, colors_.Redundant)).first;
    return it->second;
  }

  // The fill of one cell (first rule that applies) and whether it is dotted.
  Decision Decide(std::string_view address, int row, int column) {
    // The rules in order of strength: a differing cell, a redundant row, a redundant column, a
    // moved row or column. A cell in a moved row and a redundant column gets the column's colour;
    // if it is itself listed as differing, it gets the cell's.
    Decision d;
    const RowFlags& flags = FlagsOf(row);
    std::uint8_t columnFlags = ColumnFlags(column);
    // Addresses compare as written; the parsed position only rules most cells out cheaply.
    if (flags.DiffCells.Holds(column, address, plan_->DiffCellAddresses)) {
      d.Fill = plan_->CellFill(address, colors_.DiffCell);
    } else if (flags.Redundant) {
      d.Fill = RedundantRowFill(row);
    } else if (columnFlags & kRedundantColumn) {
      d.Fill = RedundantColumnFill(column);
    } else if (flags.Moved || (columnFlags & kMovedColumn)) {
      d.Fill = colors_.Moved;
    }
    d.Unknown = flags.UnknownCells.Holds(column, address, plan_->UnknownCellAddresses);
    return d;
  }

  // The number of a painted (or, for `dotted`, dotted) cell format made from
  // format `index`; in a chunk, a hole the join fills.
  std::string StyleText(bool dotted, int index, const std::string* paint) {
    if (requests_) return requests_->Hole(dotted, index, paint);
    return std::to_string(dotted ? styles_.GetDottedStyle(index, paint) : styles_.GetPaintedStyle(index, *paint));
  }

  // The decision must hold a fill or be dotted, as a painted format cannot be made without a
  // colour. The mark is built on the element's present format; a missing or unreadable number
  // counts as format 0.
  void ApplyStyle(XmlAttrList& attributes, const Decision& d) {
    const std::string* current = FindValue(attributes, "s");
    int index = PaintNumbers::ParseInt(current).value_or(0);
    SetAttr(attributes, "s", StyleText(d.Unknown, index, d.Fill ? &*d.Fill : nullptr));
  }

  // Settles the cell's position, writes the queued cells that belong before it, and then marks it
  // if the plan asks for that. A cell without a usable address takes the column after the previous
  // one: behind C5 it is D5.
  ElementHandling OnCell(XmlRewriteElement& e) {
    auto r = e.RawValue(r_);
    int row = 0, column = 0;
    const bool haveRef = r && ParseAddress(*r, row, column);
    if (haveRef) {
      currentRow_ = row;
      currentColumn_ = column;
    } else {
      currentRow_ = std::max(currentRow_, 0);
      if (currentColumn_ < INT_MAX) ++currentColumn_;
    }
    if (cellHead_ < cellQueue_.size()) {
      FlushRedundantCellsBefore(e.Writer(), currentColumn_);
      // The source has this cell itself, so its queue entry is dropped. With 2 and 4 queued and a
      // source cell in column 4, column 2 is written and 4 is not written twice.
      if (cellHead_ < cellQueue_.size() && cellQueue_[cellHead_] == currentColumn_) ++cellHead_;
    }
    std::string made;
    if (!haveRef) made = Core::Model::A1::ToAddress(currentRow_, currentColumn_);
    Decision d = Decide(haveRef ? *r : std::string_view(made), currentRow_, currentColumn_);
    if (haveRef && !d.Fill && !d.Unknown) return ElementHandling::Default;
    e.ReadAttributes(attributes_);
    // The address is spelled out because cells inserted before this one would shift a position
    // that is merely implied.
    if (!haveRef) SetOrInsertFirst(attributes_, "r", made);
    if (d.Fill || d.Unknown) ApplyStyle(attributes_, d);
    e.WriteStartTag(attributes_);
    return ElementHandling::WroteInPlace;
  }

  // Row numbers are one-based in the file and zero-based here: r="7" becomes 6. A row without a
  // usable number follows the previous one. Missing rows that belong before this one are written
  // first, while the output is still between rows.
  ElementHandling OnRow(XmlRewriteElement& e) {
    auto r = e.RawValue(r_);
    std::optional<int> number = r ? PaintNumbers::ParseInt(*r) : std::nullopt;
    const bool haveRef = number && *number > 0;
    if (haveRef) {
      currentRow_ = *number - 1;
    } else if (currentRow_ < INT_MAX - 1) {
      ++currentRow_;
    }
    currentColumn_ = -1;
    cellQueue_.clear();
    cellHead_ = 0;
    XmlStreamWriter& w = e.Writer();
    FlushBandRowsBefore(w, currentRow_);
    // The row that the queued cells belong to. It is kept apart from currentRow_, which OnCell
    // overwrites with the row of a cell's own address.
    bandRowNumber_ = currentRow_;
    MaterializedColumns(currentRow_, cellQueue_);
    const RowFlags flags = FlagsOf(currentRow_);
    // With a number present and nothing to reveal or paint, the tag can be copied unparsed. A row
    // that merely contains differing cells takes this way too.
    if (haveRef && !reveal_.Reveal && !flags.Redundant && !flags.Moved) {
      e.CopyStartTag();
    } else {
      e.ReadAttributes(attributes_);
      if (!haveRef) SetOrInsertFirst(attributes_, "r", std::to_string(static_cast<long long>(currentRow_) + 1));
      if (reveal_.Reveal) HiddenContent::RevealRow(attributes_, reveal_);
      PaintRow(attributes_, currentRow_, flags);
      e.WriteStartTag(attributes_);
    }
    // Most cells are kept as they are: copied as read in runs between those
    // the rewrite writes itself (see UntouchedCell), in most rows the whole row.
    cellRuns_ = !flags.Redundant && !flags.Moved && plan_->RedundantColumns.empty() && plan_->MovedColumns.empty();
    if (cellRuns_) e.CopyRunAsRead(untouched_);
    return ElementHandling::WroteInPlace;
  }

  void PaintRow(XmlAttrList& attributes, int row, const RowFlags& flags) {
    Decision d;
    if (flags.Redundant) {
      d.Fill = RedundantRowFill(row);
    } else if (flags.Moved) {
      d.Fill = colors_.Moved;
    } else {
      return;
    }
    ApplyStyle(attributes, d);
    // Without customFormat the row's format number is ignored by readers.
    SetAttr(attributes, "customFormat", "1");
    const std::string* custom = FindValue(attributes, "customHeight");
    // From here on the row's height is fixed, so that the changed format does not alter it. A
    // height already marked custom is left; otherwise the row's own height or the sheet's default
    // is written and marked custom. With neither known, none is written.
    if (custom && (*custom == "1" || *custom == "true")) return;
    const std::string* height = FindValue(attributes, "ht");
    std::optional<std::string> h = height ? std::optional<std::string>(*height) : defaultRowHeight;
    if (h) {
      SetAttr(attributes, "ht", *h);
      SetAttr(attributes, "customHeight", "1");
    }
  }

  // Lists, sorted and without repeats, the columns that need a cell in this row even if the source
  // has none. A moved row with redundant columns 2 and 5 and differing cells in 5 and 7 gives 2,
  // 5, 7. A redundant row needs no cells for redundant columns, since its own colour wins there.
  void MaterializedColumns(int row, std::vector<int>& out) {
    out.clear();
    const RowFlags& flags = FlagsOf(row);
    if (flags.Moved && !flags.Redundant) out = redundantColumnsOfMovedRows_;
    const std::span<const int> diff = flags.DiffCells.Columns();
    out.insert(out.end(), diff.begin(), diff.end());
    if (out.empty()) return;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

  // Writes a cell that the source lacks. It has no format to build on, so its mark is made from
  // format 0.
  void WriteMaterializedCell(XmlStreamWriter& w, int row, int column) {
    const std::string address = Core::Model::A1::ToAddress(row, column);
    Decision d = Decide(address, row, column);
    w.StartElementIn(PaintNamespaces::SpreadsheetMain, "c");
    w.Attribute("", "r", address);
    if (d.Unknown || d.Fill) w.Attribute("", "s", StyleText(d.Unknown, 0, d.Fill ? &*d.Fill : nullptr));
    w.EndElement();
  }

  void FlushRedundantCellsBefore(XmlStreamWriter& w, int column) {
    // Stops short of the given column itself; OnCell drops that entry, because the source supplies
    // the cell.
    while (cellHead_ < cellQueue_.size() && cellQueue_[cellHead_] < column) {
      WriteMaterializedCell(w, bandRowNumber_, cellQueue_[cellHead_++]);
    }
  }

  // Writes the queued rows above the limit, with their cells, and drops an entry equal to the
  // limit, since the source has that row. With 3, 7 and 9 queued and a limit of 7, row 3 is
  // written, 7 dropped and 9 kept for later.
  void FlushBandRowsBefore(XmlStreamWriter& w, int limit) {
    while (bandHead_ < band_.size()) {
      const BandRow& head = band_[bandHead_];
      if (head.Row >= limit) {
        while (bandHead_ < band_.size() && band_[bandHead_].Row == limit) ++bandHead_;
        return;
      }
      ++bandHead_;
      w.StartElementIn(PaintNamespaces::SpreadsheetMain, "row");
      w.Attribute("", "r", std::to_string(static_cast<long long>(head.Row) + 1));
      if (head.Fill) {
        w.Attribute("", "s", StyleText(false, 0, &*head.Fill));
        w.Attribute("", "customFormat", "1");
        if (defaultRowHeight) {
          w.Attribute("", "ht", *defaultRowHeight);
          w.Attribute("", "customHeight", "1");
        }
      }
      MaterializedColumns(head.Row, bandCells_);
      for (int column : bandCells_) WriteMaterializedCell(w, head.Row, column);
      w.EndElement();
    }
  }

  std::optional<std::string> TabColor() const {
    // A colour named by the plan wins. Failing that, a three-way comparison leaves the tab
    // uncoloured, and otherwise the colour tells a redundant, a differing or an equal sheet.
    if (plan_->TabColor) return plan_->TabColor;
    if (plan_->IsThreeWay) return std::nullopt;
    if (plan_->IsRedundantSheet) return colors_.Redundant;
    return plan_->HasDiff ? colors_.DiffSheetTab : colors_.SameSheetTab;
  }

  void WriteSheetPr(XmlStreamWriter& w, const XmlElement* existing) {
    std::unique_ptr<XmlElement> pr =
        existing ? XmlDom::Copy(*existing) : XmlDom::NewElement(PaintNamespaces::SpreadsheetMain, "sheetPr");
    // The old colour goes even when no new one follows. The new one is inserted first, where the
    // schema wants it.
    XmlDom::RemoveChildren(*pr, [](const XmlElement& e) { return e.LocalName == "tabColor"; });
    if (auto color = TabColor()) {
      auto tab = XmlDom::NewElement(pr->NamespaceUri.empty() ? PaintNamespaces::SpreadsheetMain : pr->NamespaceUri,
                                    "tabColor");
      XmlDom::SetAttr(*tab, "rgb", *color);
      XmlDom::Insert(*pr, 0, std::move(tab));
    }
    XmlDom::Write(w, *pr);
  }

  static void WriteSheetPrTabCleared(XmlStreamWriter& w, XmlElement& existing) {
    XmlDom::RemoveChildren(existing, [](const XmlElement& e) { return e.LocalName == "tabColor"; });
    XmlDom::Write(w, existing);
  }

  // Ranks the two kinds of column as Decide does, so a blank column and the cells in it agree.
  std::optional<std::string> ColumnFillOf(int column) {
    std::uint8_t f = ColumnFlags(column);
    if (f & kRedundantColumn) return RedundantColumnFill(column);
    if (f & kMovedColumn) return colors_.Moved;
    return std::nullopt;
  }

  // Builds a cols element in which the source's ranges are split where the fill changes, with new
  // ranges for painted columns the source does not mention. One range over columns 1 to 5 with the
  // third redundant becomes 1 to 2, 3, and 4 to 5, each a copy of the original. Null means that
  // there is no column to describe.
  std::unique_ptr<XmlElement> BuildPaintedCols(XmlElement* existing) {
    struct Range {
      XmlElement* Element;
      int Min;
      int Max;
    };
    std::vector<Range> ranges;
    int last = -1;
    if (existing) {
      for (XmlElement* col : XmlDom::Children(*existing, "col", &PaintNamespaces::SpreadsheetMain)) {
        auto max = PaintNumbers::ParseInt(col->Attr("max"));
        if (!max) continue;
        // A range read from the file never reaches past the sheet's last column.
        int clamped = std::min(*max, kColumnCount);
        last = std::max(last, clamped - 1);
        if (auto min = PaintNumbers::ParseInt(col->Attr("min"))) ranges.push_back(Range{col, *min, clamped});
      }
    }
    for (int c : *plan_->RedundantColumns) last = std::max(last, c);
    for (int c : *plan_->MovedColumns) last = std::max(last, c);
    last = std::min(last, kColumnCount - 1);
    if (last < 0) return nullptr;

    // The first range covering each column; `next` skips columns already taken.
    std::vector<int> cover(static_cast<std::size_t>(last) + 1, -1);
    // next leads from a column to the first one at or after it that is still free; the extra slot
    // at the end stops the walk. With ranges 1 to 3 and 2 to 5, the second skips to column 4 and
    // takes 4 and 5. Long overlapping ranges thus do not visit taken columns one by one.
    std::vector<int> next(static_cast<std::size_t>(last) + 2);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] = static_cast<int>(i);
    auto find = [&](int i) {
      int root = i;
      while (next[static_cast<std::size_t>(root)] != root) root = next[static_cast<std::size_t>(root)];
      while (next[static_cast<std::size_t>(i)] != root) {
        int up = next[static_cast<std::size_t>(i)];
        next[static_cast<std::size_t>(i)] = root;
        i = up;
      }
      return root;
    };
    for (std::size_t k = 0; k < ranges.size(); ++k) {
      int from = std::max(ranges[k].Min - 1, 0);
      int to = std::min(ranges[k].Max - 1, last);
      // find must not be called for a range that ends before it starts, as its first column may
      // lie outside next.
      for (int i = from <= to ? find(from) : to + 1; i <= to; i = find(i)) {
        cover[static_cast<std::size_t>(i)] = static_cast<int>(k);
        next[static_cast<std::size_t>(i)] = i + 1;
      }
    }

    auto cols = XmlDom::NewElement(PaintNamespaces::SpreadsheetMain, "cols");
    for (int i = 0; i <= last; ++i) {
      int element = cover[static_cast<std::size_t>(i)];
      std::optional<std::string> fill = ColumnFillOf(i);
      if (element < 0 && !fill) continue;
      // Neighbouring columns are joined while both the source range and the fill stay the same.
      // Columns with neither were skipped above.
      int j = i;
      while (j + 1 <= last && cover[static_cast<std::size_t>(j) + 1] == element && ColumnFillOf(j + 1) == fill) ++j;
      XmlDom::Append(*cols,
                     MakeCol(element >= 0 ? ranges[static_cast<std::size_t>(element)].Element : nullptr, i, j, fill));
      i = j;
    }
    return cols;
  }

  std::unique_ptr<XmlElement> MakeCol(const XmlElement* element, int first, int last,
                                      const std::optional<std::string>& fill) {
    std::unique_ptr<XmlElement> col =
        element ? XmlDom::Copy(*element) : XmlDom::NewElement(PaintNamespaces::SpreadsheetMain, "col");
    // Both bounds are one-based and inclusive: 2 to 4 here is written as min 3 and max 5.
    XmlDom::SetAttr(*col, "min", std::to_string(first + 1));
    XmlDom::SetAttr(*col, "max", std::to_string(last + 1));
    if (!element) XmlDom::SetAttr(*col, "width", "9.1");
    if (fill) {
      int style = PaintNumbers::ParseInt(col->Attr("style")).value_or(0);
      // The number is taken from the builder directly and not through StyleText: chunks hold rows
      // only, so columns are painted by the main rewrite.
      XmlDom::SetAttr(*col, "style", std::to_string(styles_.GetPaintedStyle(style, *fill)));
    }
    return col;
  }

  const SheetPaintPlan* plan_;
  StylesBuilder& styles_;
  const PaintColors& colors_;
  const SheetViewState& view_;
  const PaintRevealSpec& reveal_;
  const std::optional<std::string>& legendRelId_;

  const char* sheetPr_ = nullptr;
  const char* sheetViews_ = nullptr;
  const char* sheetFormatPr_ = nullptr;
  const char* cols_ = nullptr;
  const char* sheetData_ = nullptr;
  const char* row_ = nullptr;
  const char* c_ = nullptr;
  const char* conditionalFormatting_ = nullptr;
  const char* ext_ = nullptr;
  const char* r_ = nullptr;
  const char* uri_ = nullptr;
  const char* zeroHeight_ = nullptr;
  const char* defaultRowHeight_ = nullptr;
  const char* defaultColWidth_ = nullptr;
  const char* drawing_ = nullptr;
  std::array<const char*, 9> followers_{};

  // Declared before the references below, which are bound to its contents in the constructors;
  // members are initialised in the order of declaration.
  std::shared_ptr<PlanIndex> index_;
  std::vector<std::uint8_t>& columnFlags_;
  AddressesByRow& diffCells_;
  AddressesByRow& unknownCells_;
  std::size_t diffHint_ = 0;  // places in the rows of diffCells_ and unknownCells_
  std::size_t unknownHint_ = 0;
  std::vector<std::uint8_t>& rowTable_;
  std::vector<int>& redundantColumnsOfMovedRows_;
  std::vector<BandRow>& band_;
  // The next entry of band_ that is neither written nor dropped. It belongs to each rewrite, while
  // band_ itself is shared.
  std::size_t bandHead_ = 0;
  ChunkStyleRequests* requests_ = nullptr;  // a chunk's: style numbers are left as holes
  bool unusual_ = false;
  std::vector<int> cellQueue_;
  std::size_t cellHead_ = 0;
  std::vector<int> bandCells_;
  std::unordered_map<int, std::string> columnFills_;
  // A value that no row has, so the first call of FlagsOf does not take the empty flags for an
  // answer.
  int flagsRow_ = INT_MIN;
  RowFlags flags_;
  std::optional<std::string> rowFill_;

  // Starts at -1, so that a first row without a number becomes row 0; OnRow sets the column back
  // to -1 for the same reason.
  int currentRow_ = -1;
  int currentColumn_ = -1;
  int bandRowNumber_ = 0;
  // These flags say that an element owed to the output has been written or is not needed. A chunk
  // starts with them set, because the main rewrite takes care of those elements.
  bool tabWritten_ = false;
  bool drawingRefWritten_;
  bool sheetViewsWritten_ = false;
  bool colsWritten_ = false;
  bool sheetDataOpen_ = false;
  bool cellRuns_ = false;  // the current row's untouched cells are copied as read
  UntouchedCells untouched_{*this};
  XmlAttrList attributes_;
};

}  // namespace

// A part whose size is known and large enough is rewritten in chunks of rows, with SheetRewrite
// objects made on demand; the builder goes along to supply the numbers for the holes left in them.
// Otherwise, and whenever the size is unknown, one rewrite passes over the whole part.
void WorksheetPainter::PaintWorksheet(Formats::ByteSource& input, Formats::XmlOutput& output,
                                      const SheetPaintPlan* plan, StylesBuilder& styles, const PaintColors& colors,
                                      const SheetViewState& view, const PaintRevealSpec& reveal,
                                      const std::optional<std::string>& legendRelId,
                                      std::optional<std::uint64_t> partSize) {
  if (partSize && ChunkedSheetRewrite::Applies(*partSize)) {
    ChunkedSheetRewrite::Rewrite(
        input, output, [&] { return std::make_unique<SheetRewrite>(plan, styles, colors, view, reveal, legendRelId); },
        styles);
    return;
  }
  SheetRewrite rewrite(plan, styles, colors, view, reveal, legendRelId);
  XmlRewriter::RewriteXml(input, output, rewrite);
}

void WorksheetPainter::WriteDrawingReference(XmlStreamWriter& writer, const std::string& relId) {
  const std::string& rels = PaintNamespaces::Relationships;
  writer.StartElementIn(PaintNamespaces::SpreadsheetMain, "drawing");
  const std::string* bound = writer.PrefixOf(rels);
  // An unprefixed attribute is in no namespace, so a binding of the relationships namespace as the
  // default one is of no use for the id.
  std::string prefix = bound && !bound->empty() ? *bound : std::string();
  if (prefix.empty()) {
    prefix = "r";
    // Takes the first prefix not bound here: r, or r1 if r stands for something else, and so on.
    // The declaration is made on the drawing element itself.
    for (int i = 1; writer.NamespaceOf(prefix) != nullptr; ++i) prefix = "r" + std::to_string(i);
    writer.NamespaceDeclaration(prefix, rels);
  }
  writer.Attribute(prefix, "id", relId);
  writer.EndElement();
}

}  // namespace Ruvex::Excel
