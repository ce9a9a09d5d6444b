// The end of a legacy read: formulas rendered against the link table, then
// each wanted worksheet and chart sheet assembled as the package reader
// assembles its sheets, with the objects and charts of its drawing data.
#include <map>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formula/DataTableFormula.h"
#include "Ruvex.Excel/Formula/R1C1Normalizer.h"
#include "Ruvex.Excel/Ooxml/CommentsAndHyperlinks.h"
#include "Ruvex.Excel/Xls/CellCollector.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartParser.h"
#include "Ruvex.Excel/Xls/Formula/XlsFormulaRenderer.h"
#include "Ruvex.Excel/Xls/StubWorkbookCollector.h"

namespace Ruvex::Excel::Xls {

using Core::Model::Cell;
using Core::Model::Sheet;

namespace {

// Finds the record that covers a cell. The indexed anchor is tried first, but it counts only if
// its range really contains the cell; otherwise the first record of the sheet that contains it is
// taken. The result points into the vector, so it does not outlive a change to it.
template <class Record>
const Record* FindByAnchor(const std::vector<Record>& records,
                           const std::map<std::tuple<int, int, int>, std::size_t>& index, int sheet, int anchorRow,
                           int anchorColumn, int row, int column) {
  auto it = index.find({sheet, anchorRow, anchorColumn});
  if (it != index.end() && records[it->second].Range.Contains(row, column)) return &records[it->second];
  for (const Record& r : records) {
    if (r.Sheet == sheet && r.Range.Contains(row, column)) return &r;
  }
  return nullptr;
}

// Maps sheet and top-left cell to a position in the vector. When two records share an anchor,
// emplace keeps the first; the second can still be reached through the scan in FindByAnchor.
template <class Record>
std::map<std::tuple<int, int, int>, std::size_t> AnchorIndex(const std::vector<Record>& records) {
  std::map<std::tuple<int, int, int>, std::size_t> index;
  for (std::size_t i = 0; i < records.size(); ++i) {
    index.emplace(std::make_tuple(records[i].Sheet, records[i].Range.FirstRow, records[i].Range.FirstColumn), i);
  }
  return index;
}

}  // namespace

// Resolves a formula that merely points at an anchor cell. Shared formulas are tried first and
// decoded anew for each cell, because their references depend on the cell's position. An array
// formula has one text for its whole range. The result is empty when neither kind covers the cell.
std::optional<std::string> CellCollector::ResolveExp(const XlsLinkTable& stub, const KeptFormula& f, int r, int c) {
  if (const KeptRange* s = FindByAnchor(shared_, sharedIndex_, f.Sheet, r, c, f.Row, f.Column)) {
    return XlsFormulaRenderer::ToFormulaString(
        stub, PtgDecoder::ForCell(PtgDecoder::Decode(s->Tokens, s->Extra), f.Row, f.Column));
  }
  if (const KeptRange* a = FindByAnchor(arrays_, arrayIndex_, f.Sheet, r, c, f.Row, f.Column)) {
    // Removes the const that FindByAnchor adds, so that the text is stored in the arrays_ entry
    // and the array's other cells reuse it. If rendering throws, Rendered stays empty and the next
    // cell tries again.
    KeptRange& array = const_cast<KeptRange&>(*a);
    if (!array.Rendered) {
      array.Rendered = XlsFormulaRenderer::ToFormulaString(stub, PtgDecoder::Decode(array.Tokens, array.Extra));
    }
    return array.Rendered;
  }
  return std::nullopt;
}

// Builds the text of a data table formula. RowInputRow and ColInputRow together address the first
// input, RowInputCol and ColInputCol the second, which is used only with two inputs. Flags 0x28,
// for example, means two inputs (0x08) with the second one shown as #REF! (0x20), while the first
// keeps its address.
std::optional<std::string> CellCollector::DataTableText(const KeptFormula& f, int r, int c) {
  const KeptTable* t = FindByAnchor(tables_, tableIndex_, f.Sheet, r, c, f.Row, f.Column);
  if (!t) return std::nullopt;
  const bool twoInputs = (t->Flags & 0x08) != 0;
  std::optional<std::string> first =
      (t->Flags & 0x10) ? std::string("#REF!") : Core::Model::A1::ToAddress(t->RowInputRow, t->ColInputRow);
  std::optional<std::string> second;
  if (twoInputs) {
    second = (t->Flags & 0x20) ? std::string("#REF!") : Core::Model::A1::ToAddress(t->RowInputCol, t->ColInputCol);
  }
  return DataTableFormula::Text(first, second, twoInputs, (t->Flags & 0x04) != 0);
}

// Fills each sheet's Formulas from the kept tokens. Without a link table no formula can be
// rendered, so that failure is reported once and the method ends. A failure in a single formula
// skips just that formula, and the others still get their text.
void CellCollector::ResolveFormulas() {
  if (formulas_.empty()) return;
  std::optional<XlsLinkTable> stub;
  try {
    // Thrown inside the try so that absent globals are reported in the same way as a link table
    // that fails to build.
    if (!stub_) throw XlsFormulaException("no globals to resolve formulas against");
    stub = stub_->GetStubWorkbook();
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.FormulaStub");
    return;
  }
  // The indexes hold positions in these vectors, so they are built here, before the first lookup;
  // a later change to a vector would make its index stale.
  sharedIndex_ = AnchorIndex(shared_);
  arrayIndex_ = AnchorIndex(arrays_);
  tableIndex_ = AnchorIndex(tables_);
  for (const KeptFormula& f : formulas_) {
    try {
      const std::vector<Ptg> tokens = PtgDecoder::Decode(f.Tokens, f.Extra);
      if (tokens.empty()) continue;
      std::optional<std::string> text;
      // A leading Exp or Tbl token carries no formula itself: its Row1 and Col1 name the anchor
      // under which the real record is looked up.
      if (tokens[0].Kind == PtgKind::Exp) {
        text = ResolveExp(*stub, f, tokens[0].Row1, tokens[0].Col1);
      } else if (tokens[0].Kind == PtgKind::Tbl) {
        text = DataTableText(f, tokens[0].Row1, tokens[0].Col1);
      } else {
        text = XlsFormulaRenderer::ToFormulaString(*stub, tokens);
      }
      if (!text || text->empty()) continue;
      sheets_[static_cast<std::size_t>(f.Sheet)].Formulas.Set(PositionKey(f.Row, f.Column),
                                                              R1C1Normalizer::Normalize(*text, f.Row, f.Column));
    } catch (const XlsFormulaException&) {
    } catch (const XlsRecordException&) {
    }
  }
}

// Assembles one worksheet in a fixed order: formulas go into the table, links are spread over
// cells, comments and links are joined to existing cells, and cells are added for positions that
// have just a comment or a link. The cells and the uncached list are moved out of sheets_, so a
// second call for the same index would not find them.
CellCollector::SheetPtr CellCollector::BuildWorksheet(int index, const XlsSheetDrawing& drawing) {
  SheetData& data = sheets_[static_cast<std::size_t>(index)];
  CellTable& table = data.Contents;
  // Formula cells without a stored result keep their formula.
  for (auto& [key, formula] : data.Formulas.Entries()) {
    const std::ptrdiff_t at = table.Find(key);
    if (at < 0) {
      table.Enter(KeyRow(key), KeyColumn(key), "", formula, std::nullopt, true);
    } else {
      Cell& c = table.Cells()[static_cast<std::size_t>(at)];
      // The cell is replaced whole, without comment or link. This has to happen before the pass
      // below that joins them, or they would be lost.
      c = Cell(c.Row(), c.Column(), std::string(c.Content()), std::nullopt, formula, c.Strikes());
    }
  }
  Core::Model::Sheet::ObjectList objects = TryReadObjects(index, drawing);
  struct Link {
    std::string Target;
    std::optional<std::string> Tooltip;
  };
  PositionMap<Link> links;
  for (const LinkEntry& l : links_) {
    if (l.Sheet != index) continue;
    HyperlinkExpansion::Expand(l.Range.FirstRow, l.Range.LastRow, l.Range.FirstColumn, l.Range.LastColumn, table,
                               data.Comments, [&](int r, int c) {
                                 links.Set(PositionKey(r, c), Link{l.Text, {}});
                               });
  }
  // Tooltips come after all links, because a tooltip is attached to a link already present; where
  // there is none it is dropped.
  for (const LinkEntry& t : tooltips_) {
    if (t.Sheet != index) continue;
    HyperlinkExpansion::Expand(t.Range.FirstRow, t.Range.LastRow, t.Range.FirstColumn, t.Range.LastColumn, table,
                               data.Comments, [&](int r, int c) {
                                 if (Link* link = links.Find(PositionKey(r, c))) link->Tooltip = t.Text;
                               });
  }
  std::vector<Cell>& cells = table.Cells();
  for (Cell& c : cells) {
    const std::uint64_t key = PositionKey(c.Row(), c.Column());
    const std::string* comment = data.Comments.Find(key);
    const Link* link = links.Find(key);
    if (!comment && !link) continue;
    // Everything not named here would be lost with the old cell, so content, formula and strikes
    // are passed on along with the new comment and link.
    c = Cell(c.Row(), c.Column(), std::string(c.Content()), comment ? std::optional(*comment) : std::nullopt,
             c.Formula(), c.Strikes(), link ? std::optional(link->Target) : std::nullopt,
             link ? link->Tooltip : std::nullopt);
  }
  // Comments on positions without a cell become cells with empty content. They are appended after
  // the table's cells, not sorted in by position, and take their link along.
  for (auto& [key, comment] : data.Comments.Entries()) {
    if (table.Contains(key)) continue;
    const Link* link = links.Find(key);
    cells.emplace_back(KeyRow(key), KeyColumn(key), "", comment, std::nullopt, std::nullopt,
                       link ? std::optional(link->Target) : std::nullopt, link ? link->Tooltip : std::nullopt);
  }
  for (auto& [key, link] : links.Entries()) {
    // The second test skips positions that the loop above has just added, link included; without
    // it they would appear twice.
    if (table.Contains(key) || data.Comments.Contains(key)) continue;
    cells.emplace_back(KeyRow(key), KeyColumn(key), "", std::nullopt, std::nullopt, std::nullopt, link.Target,
                       link.Tooltip);
  }
  Core::Model::Sheet::ChartList charts = TryReadCharts(index, drawing, false);
  // Must be read before the list is moved into the sheet. A null list means reading failed, while
  // an empty one means there are no objects.
  const bool objectsUnreadable = !objects;
  auto sheet =
      std::make_shared<Sheet>(sheetNames_[static_cast<std::size_t>(index)], std::move(cells), std::move(objects));
  sheet->SetObjectsUnreadable(objectsUnreadable);
  sheet->SetChartsUnreadable(!charts);
  sheet->SetCharts(std::move(charts));
  sheet->SetUncachedFormulaCells(std::move(data.Uncached));
  return sheet;
}

// A chart sheet has no cells and gets an empty object list, not a null one, since null stands for
// a failed read. Its drawn shapes are handed to the chart by TryReadCharts.
CellCollector::SheetPtr CellCollector::BuildChartSheet(int index, const XlsSheetDrawing& drawing) {
  Core::Model::Sheet::ChartList charts = TryReadCharts(index, drawing, true);
  auto sheet = std::make_shared<Sheet>(sheetNames_[static_cast<std::size_t>(index)], std::vector<Cell>{},
                                       std::make_shared<const std::vector<Core::Model::SheetObject>>());
  sheet->SetKind(Core::Model::SheetKind::ChartSheet);
  sheet->SetChartsUnreadable(!charts);
  sheet->SetCharts(std::move(charts));
  return sheet;
}

namespace {

// Shapes inside a chart have no cell anchor.
std::vector<Core::Model::SheetObject> ChartShapes(const XlsSheetDrawing& drawing,
                                                  const XlsObjectParser::TextOf& textOf) {
  std::vector<Core::Model::SheetObject> shapes;
  // A chart without drawing bytes has no shapes and is not parsed. An exception from the parser
  // passes to TryReadCharts, which then gives up all charts of the sheet.
  if (drawing.EscherBytes().empty()) return shapes;
  for (auto& parsed : XlsObjectParser::Parse(drawing.EscherBytes(), drawing.ObjOrder, textOf, nullptr)) {
    const Core::Model::SheetObject& o = parsed.Object;
    // The object is built anew with row and column 0, whatever position the parser gave it, and
    // its other listed properties are carried over.
    shapes.emplace_back(o.Kind(), 0, 0, o.Text(), o.Geometry(), o.Width(), o.Height(), o.Name(), o.Strikes());
  }
  return shapes;
}

}  // namespace

// Returns null when the drawing cannot be read, so the sheet is still built and marked. Texts are
// looked up by sheet and object id, and an object without one gets an empty optional. Running out
// of memory says nothing about the drawing, so it is passed on.
Core::Model::Sheet::ObjectList CellCollector::TryReadObjects(int index, const XlsSheetDrawing& drawing) {
  try {
    auto objects = std::make_shared<std::vector<Core::Model::SheetObject>>();
    const XlsObjectParser::TextOf textOf = [&](int id) -> std::optional<ObjectText> {
      auto it = sheetTexts_.find({index, id});
      if (it == sheetTexts_.end()) return std::nullopt;
      return it->second;
    };
    for (auto& parsed : XlsObjectParser::Parse(drawing.EscherBytes(), drawing.ObjOrder, textOf, nullptr)) {
      objects->push_back(std::move(parsed.Object));
    }
    return objects;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ReadObjects");
    return nullptr;
  }
}

const XlsLinkTable& CellCollector::ChartStub() {
  if (!chartStubFetched_) {
    // Set before the attempt, so a link table that failed to build is not tried again for each
    // sheet; later calls go straight to the throw below.
    chartStubFetched_ = true;
    try {
      if (stub_) chartStub_ = stub_->GetStubWorkbook();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
    }
  }
  if (!chartStub_) throw XlsFormulaException("数式復元用の stub を組めません。");
  return *chartStub_;
}

// Reads all charts of a sheet or none: one failing chart makes the result null, which the callers
// record as unreadable.
Core::Model::Sheet::ChartList CellCollector::TryReadCharts(int index, const XlsSheetDrawing& drawing, bool chartSheet) {
  try {
    auto charts = std::make_shared<std::vector<Core::Model::SheetChart>>();
    // Returns before ChartStub is called, so a sheet without charts is not marked unreadable when
    // the link table cannot be built.
    if (drawing.Charts.empty()) return charts;
    const XlsLinkTable& stub = ChartStub();
    std::vector<XlsObjectParser::ChartAnchor> anchors;
    if (!chartSheet) anchors = XlsObjectParser::ParseChartAnchors(drawing.EscherBytes(), drawing.ObjOrder);
    const XlsChartParser::FormulaText formulaText = [&](const std::vector<Ptg>& tokens) {
      return XlsFormulaRenderer::ToFormulaString(stub, tokens);
    };
    for (std::size_t k = 0; k < drawing.Charts.size(); ++k) {
      XlsChartParser::ChartPlace place;
      // Charts and anchors are paired by order. A chart beyond the last anchor, and each chart on
      // a chart sheet, keeps the default place.
      if (k < anchors.size()) place = {anchors[k].Row, anchors[k].Column, anchors[k].Name};
      std::vector<Core::Model::SheetObject> shapes;
      if (chartSheet) {
        // On a chart sheet the shapes are in the sheet's own drawing and their texts are kept by
        // sheet and id. On a worksheet each chart has its own drawing, and the texts are also
        // keyed by the chart's number.
        shapes = ChartShapes(drawing, [&](int id) -> std::optional<ObjectText> {
          auto it = sheetTexts_.find({index, id});
          if (it == sheetTexts_.end()) return std::nullopt;
          return it->second;
        });
      } else if (k < drawing.ChartDrawings.size()) {
        const int chart = static_cast<int>(k);
        shapes = ChartShapes(drawing.ChartDrawings[k], [&](int id) -> std::optional<ObjectText> {
          auto it = chartTexts_.find({index, chart, id});
          if (it == chartTexts_.end()) return std::nullopt;
          return it->second;
        });
      }
      charts->push_back(XlsChartParser::Parse(drawing.Charts[k], place, formulaText, std::move(shapes)));
    }
    return charts;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ReadCharts");
    return nullptr;
  }
}

// Runs the last steps in the order they depend on: note texts become comments, formulas are
// rendered, and then the wanted sheets are built from both. The result holds just the wanted
// sheets, so a position in it need not equal the sheet's index in the workbook.
std::vector<CellCollector::SheetPtr> CellCollector::BuildSheets(const std::vector<XlsSheetDrawing>& drawings) {
  for (const NoteEntry& n : notes_) {
    if (n.Sheet >= static_cast<int>(sheets_.size())) continue;
    // A note carries no text, just the id of the object that holds it. A note whose object has no
    // text is dropped.
    auto it = sheetTexts_.find({n.Sheet, n.ObjectId});
    if (it != sheetTexts_.end()) {
      sheets_[static_cast<std::size_t>(n.Sheet)].Comments.Set(PositionKey(n.Row, n.Column), it->second.first);
    }
  }
  if (readFormulas_) ResolveFormulas();
  // From here on each index into sheets_ is also valid for sheetNames_, which the loop and both
  // build methods rely on.
  if (sheetNames_.size() != sheets_.size()) throw CorruptWorkbookException::SheetCountMismatch(path_);
  std::vector<SheetPtr> out;
  for (int i = 0; i < static_cast<int>(sheets_.size()); ++i) {
    // Tested before the name, so a nameless sheet that nobody asked for does not fail the read.
    if (!tracker_.IsTargetAt(i) || !IsWantedSubstream(i)) continue;
    // A sheet needs a name: a BOUNDSHEET without one is damage, not a sheet.
    if (sheetNames_[static_cast<std::size_t>(i)].empty()) {
      throw CorruptWorkbookException::UnreadablePart(
          path_, std::nullopt, std::make_exception_ptr(XlsRecordException("a sheet of the workbook has no name")));
    }
    // There may be fewer drawings than sheets; a sheet past the end of the list is built with an
    // empty drawing.
    const XlsSheetDrawing& drawing =
        i < static_cast<int>(drawings.size()) ? drawings[static_cast<std::size_t>(i)] : XlsSheetDrawing::Empty();
    out.push_back(tracker_.IsChartAt(i) ? BuildChartSheet(i, drawing) : BuildWorksheet(i, drawing));
  }
  return out;
}

}  // namespace Ruvex::Excel::Xls
