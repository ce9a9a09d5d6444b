#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"

#include <algorithm>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/Platform/UnnamedFile.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Painting/Legacy/XlsChartPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsCommentPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsLegendPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsObjectPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsSheetFills.h"
#include "Ruvex.Excel/Painting/Legacy/XlsSheetViews.h"
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/Painting/Planning/PaintTones.h"
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"
#include "Ruvex.Excel/Xls/Records/XlsSharedStrings.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsPalette.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"
#include "Ruvex.Excel/Xls/XlsReader.h"

namespace Ruvex::Excel {

namespace {

using Formats::LoadU16;
using Formats::StoreLE;

constexpr std::uint32_t kNoTabColor = 0x7F;
constexpr std::size_t kSheetExtSize = 20;

std::string* SheetExt(std::vector<Xls::XlsRawRecord>& records) {
  for (auto& r : records)
    if (r.Sid == Xls::Sid::SheetExt && r.Body.size() >= kSheetExtSize) return &r.Body;
  return nullptr;
}

// The sheet's SHEETEXT record, created before its last EOF when missing.
std::string& EnsureSheetExt(Xls::XlsBook& book, std::size_t sheet) {
  if (std::string* found = SheetExt(book.SheetRecords(sheet))) return *found;
  std::string body;
  Formats::AppendLE<std::uint16_t>(body, Xls::Sid::SheetExt);
  body.append(10, '\0');
  Formats::AppendLE<std::uint32_t>(body, kSheetExtSize);
  Formats::AppendLE<std::uint32_t>(body, kNoTabColor);
  auto& records = book.SheetRecords(sheet);
  std::size_t at = records.size();
  for (std::size_t i = records.size(); i-- > 0;)
    if (records[i].Sid == Xls::Sid::Eof) {
      at = i;
      break;
    }
  book.InsertSheetRecord(sheet, at, {Xls::Sid::SheetExt, std::move(body)});
  return *SheetExt(book.SheetRecords(sheet));
}

void SetTabColor(std::string& sheetExt, std::uint32_t icv) {
  StoreLE<std::uint32_t>(sheetExt, 16, (Formats::LoadU32(sheetExt, 16) & ~0x7Fu) | (icv & 0x7F));
}

void ClearTabColor(Xls::XlsBook& book, std::size_t sheet) {
  if (std::string* ext = SheetExt(book.SheetRecords(sheet))) SetTabColor(*ext, kNoTabColor);
}

// The text of a shared string of the book, for chart labels that name one.
XlsChartPainter::SharedString SstString(const Xls::XlsBook& book) {
  auto strings = std::make_shared<Xls::XlsSharedStrings>();
  const auto& globals = book.Globals();
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (globals[i].Sid != Xls::Sid::Sst) continue;
    std::vector<std::string_view> continues;
    for (std::size_t j = i + 1; j < globals.size() && globals[j].Sid == Xls::Sid::Continue; ++j)
      continues.push_back(globals[j].Body);
    try {
      *strings = Xls::XlsSharedStrings::Read(Xls::BiffRecord{Xls::Sid::Sst, globals[i].Body, continues, 0});
    } catch (...) {
      // A damaged SST leaves chart labels as they are.
    }
    break;
  }
  return [strings](std::uint32_t k) -> std::optional<std::string> {
    if (k < strings->Size()) return strings->At(k).Text;
    return std::nullopt;
  };
}

std::vector<std::optional<std::string>> ChartNames(const std::vector<Xls::XlsSheetDrawing>& drawings, std::size_t i) {
  std::vector<std::optional<std::string>> names;
  if (i >= drawings.size()) return names;
  try {
    for (const auto& anchor : Xls::XlsObjectParser::ParseChartAnchors(drawings[i].EscherBytes(), drawings[i].ObjOrder))
      names.push_back(anchor.Name);
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ChartNames");
    names.clear();
  }
  return names;
}

void PaintCharts(Xls::XlsBook& book, std::size_t sheet, const SheetPaintPlan* plan,
                 const XlsChartPainter::Colors& colors, const PaintColors& paintColors,
                 const XlsChartPainter::SharedString& sst, const std::vector<Xls::XlsSheetDrawing>& drawings,
                 Xls::XlsStyleTable& fonts, std::vector<UnpaintedElement>& unpainted) {
  const std::string& name = book.SheetName(sheet);
  try {
    const auto names = ChartNames(drawings, sheet);
    // The shapes drawn on an embedded chart, counted as the reader counted
    // them: through their legacy properties, their texts black.
    auto shapes = [&](std::vector<Xls::XlsRawRecord>& chart, int k, const ChartPaint* paint) {
      if (sheet >= drawings.size() || static_cast<std::size_t>(k) >= drawings[sheet].ChartDrawings.size()) return;
      const Xls::XlsSheetDrawing& drawing = drawings[sheet].ChartDrawings[static_cast<std::size_t>(k)];
      const auto objects = Xls::XlsObjectParser::Parse(
          drawing.EscherBytes(), drawing.ObjOrder, [](int) { return std::nullopt; }, nullptr);
      const auto shapePlan = paint ? paint->ShapePlan() : nullptr;
      const XlsObjectPainter::Differences* diffs = paint && paint->Shapes ? &**paint->Shapes : nullptr;
      XlsObjectPainter::CleanAndPaint({chart, objects, diffs, paintColors, shapePlan.get(), {}, true, &fonts});
    };
    for (int k : XlsChartPainter::CleanAndPaint(book.SheetRecords(sheet), plan ? &plan->ChartPaints : nullptr, colors,
                                                sst, shapes))
      unpainted.push_back(UnpaintedElement::OfChart(
          name, static_cast<std::size_t>(k) < names.size() ? names[static_cast<std::size_t>(k)] : std::nullopt));
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintCharts");
    unpainted.push_back(UnpaintedElement::OfChart(name, std::nullopt));
  }
}

// Edited drawings go back through the book, which keeps the cell table's places.
XlsObjectPainter::CommitDrawing Committer(Xls::XlsBook& book, std::size_t sheet) {
  return [&book, sheet](const Xls::XlsDrawingRecords& drawing) {
    book.ReplaceSheetRecords(sheet, drawing.First(), drawing.End(), drawing.Rebuild());
  };
}

// The drawing data of every sheet as the reader saw it, so that objects are
// counted and ordered as the comparison counted them.
std::vector<Xls::XlsSheetDrawing> ReadDrawings(LegacyXlsFile& src, std::vector<UnpaintedElement>& unpainted) {
  try {
    return XlsReader::ReadSheetEscherData(src, {});
  } catch (const EncryptedWorkbookException&) {
    throw;
  } catch (const WrongWorkbookPasswordException&) {
    throw;
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ReadEscher");
    unpainted.push_back({std::nullopt, "Log.UnpaintedItem.Shapes"});
    return {};
  }
}

// Cleans and paints the sheet's drawing objects; `plan` is none for a sheet
// without one. On a chart sheet they are painted through their legacy
// properties, their texts black.
void PaintObjects(Xls::XlsBook& book, std::size_t sheet, const std::vector<Xls::XlsSheetDrawing>& drawings,
                  const SheetPaintPlan* plan, const PaintColors& colors, Xls::XlsStyleTable& fonts,
                  std::vector<UnpaintedElement>& unpainted) {
  const std::string& name = book.SheetName(sheet);
  std::vector<Xls::XlsObjectParser::ParsedObject> objects;
  if (sheet < drawings.size()) {
    try {
      objects = Xls::XlsObjectParser::Parse(
          drawings[sheet].EscherBytes(), drawings[sheet].ObjOrder, [](int) { return std::nullopt; }, nullptr);
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ParseObjects");
      unpainted.push_back({name, "Log.UnpaintedItem.Shapes"});
      return;
    }
  }
  const XlsObjectPainter::Differences* diffs = nullptr;
  const SheetPaintPlan* objectPlan = plan;
  std::shared_ptr<const SheetPaintPlan> shapePlan;
  if (plan && book.IsChartSheet(sheet)) {
    objectPlan = nullptr;
    if (auto chart = plan->ChartPaints->find(0); chart != plan->ChartPaints->end()) {
      if (chart->second.Shapes) diffs = &**chart->second.Shapes;
      shapePlan = chart->second.ShapePlan();
      objectPlan = shapePlan.get();
    }
  } else if (plan) {
    diffs = &*plan->ObjectDiffIndexes;
  }
  const bool chartSheet = book.IsChartSheet(sheet);
  for (const auto& object :
       XlsObjectPainter::CleanAndPaint({book.SheetRecords(sheet), objects, diffs, colors, objectPlan,
                                        Committer(book, sheet), chartSheet, chartSheet ? &fonts : nullptr}))
    unpainted.push_back(UnpaintedElement::OfShape(name, object));
}

std::vector<UnpaintedElement> WithoutDuplicates(const std::vector<UnpaintedElement>& items) {
  std::vector<UnpaintedElement> out;
  for (const auto& item : items)
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  return out;
}

}  // namespace

XlsPainter::Copy XlsPainter::PaintOnce(LegacyXlsFile& src, const Inputs& in, bool mergeDuplicates) {
  const auto& plans = *in.BySheet;
  Xls::XlsBook book = [&] {
    try {
      return Xls::XlsBook::Read(src.Plain());
    } catch (const Xls::XlsBiff5Exception&) {
      throw WorkbookNotPaintedException(src.Path(), NotPaintedReason::Biff5, std::current_exception());
    }
  }();
  // Comment rows are read unsigned here, so rows past 32,767 need no repair.
  std::vector<UnpaintedElement> unpainted = XlsBookColors::ClearOriginalColors(book);
  if (mergeDuplicates) XlsStyles::MergeDuplicates(book);

  Xls::XlsPalette palette(book);
  XlsBookColors::MarkFreeSlots(book, palette);
  if (std::any_of(plans.begin(), plans.end(), [](const auto& p) { return p.second && p.second->IsThreeWay; }))
    XlsBookColors::ReserveThreeWayColors(palette);
  auto index = [&](const std::string& argb) { return XlsBookColors::Index(palette, argb); };
  const std::uint16_t diff = index(in.Colors.DiffCell), redundant = index(in.Colors.Redundant),
                      moved = index(in.Colors.Moved);

  Xls::XlsStyleTable table(book);
  XlsStyles styles(table, src.Path());
  auto pair = [&](const std::string& argb) { return XlsChartPainter::Pair{PaintTones::Rgb(argb), index(argb)}; };
  const XlsChartPainter::Colors chartColors{pair(in.Colors.DiffCell),
                                            pair(in.Colors.Redundant),
                                            pair(in.Colors.ChangedChartSeries),
                                            pair("FF808080"),
                                            pair("FF000000"),
                                            pair("FFFFFFFF"),
                                            [&](std::string_view argb) { return pair(std::string(argb)); }};
  const XlsChartPainter::SharedString sst = SstString(book);
  const std::vector<Xls::XlsSheetDrawing> drawings = ReadDrawings(src, unpainted);
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    const std::string name = book.SheetName(s);
    auto found = plans.find(name);
    const SheetPaintPlan* sheetPlan = found == plans.end() ? nullptr : found->second.get();
    PaintObjects(book, s, drawings, sheetPlan, in.Colors, table, unpainted);
    PaintCharts(book, s, sheetPlan, chartColors, in.Colors, sst, drawings, table, unpainted);
    if (!sheetPlan) {
      ClearTabColor(book, s);
      continue;
    }
    const SheetPaintPlan& plan = *found->second;
    std::optional<std::string> tab = plan.TabColor;
    if (!tab && !plan.IsThreeWay)
      tab = plan.IsRedundantSheet ? in.Colors.Redundant
            : plan.HasDiff        ? in.Colors.DiffSheetTab
                                  : in.Colors.SameSheetTab;
    if (tab)
      SetTabColor(EnsureSheetExt(book, s), index(*tab));
    else
      ClearTabColor(book, s);
    if (plan.IsRedundantSheet || book.IsChartSheet(s)) continue;

    XlsSheetFills fills(book, s, styles);
    if (plan.IsThreeWay)
      fills.PaintThreeWay(plan, index);
    else
      fills.PaintTwoWay(plan, diff, redundant, moved);
    try {
      XlsCommentPainter::PaintComments(book, s, plan, in.Colors);
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintComments");
      unpainted.push_back({name, "Log.UnpaintedItem.Comments"});
    }
  }
  if (in.ShowLegend &&
      std::any_of(plans.begin(), plans.end(), [](const auto& p) { return p.second && p.second->Legend; })) {
    XlsLegendPainter::BookState state;
    state.DigitPixels = XlsLegendPainter::DigitWidth(book);
    for (std::size_t s = 0; s < book.SheetCount(); ++s) {
      auto found = plans.find(book.SheetName(s));
      if (book.IsChartSheet(s) || found == plans.end() || !found->second || !found->second->Legend) continue;
      try {
        XlsLegendPainter::Add(book, s, *found->second->Legend, in.Colors, index, state);
      } catch (...) {
        Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.Legend");
        unpainted.push_back({book.SheetName(s), "Log.UnpaintedItem.Legend"});
      }
    }
  }
  if (in.Reveal.Reveal) {
    XlsSheetViews::RevealHidden(book, in.Reveal);
    for (std::size_t s = 0; s < book.SheetCount(); ++s)
      if (XlsObjectPainter::Reveal(book.SheetRecords(s), book.IsChartSheet(s), Committer(book, s)) > 0)
        unpainted.push_back({book.SheetName(s), "Log.UnpaintedItem.Shapes"});
  }
  std::optional<std::string> active;
  if (in.View.ResetViews) active = XlsSheetViews::ApplyViews(book, in.View);
  palette.Commit();

  Copy copy;
  copy.Bytes = book.WriteFile();
  copy.Outcome.Unpainted = std::make_shared<const std::vector<UnpaintedElement>>(WithoutDuplicates(unpainted));
  copy.Outcome.ActiveSheet = active;
  copy.Outcome.StylesReduced = styles.StylesReduced();
  return copy;
}

XlsPainter::Copy XlsPainter::Paint(LegacyXlsFile& src, const Inputs& in) {
  if (!in.BySheet) throw std::invalid_argument("bySheet");
  try {
    Copy first = PaintOnce(src, in, false);
    if (!first.Outcome.StylesReduced) return first;
  } catch (const WorkbookNotPaintedException& e) {
    if (e.Reason() != NotPaintedReason::TooManyStyles) throw;
  }
  // Neutralising made many styles alike: merged, they leave room for the marks.
  return PaintOnce(src, in, true);
}

void XlsPainter::Save(const std::string& bytes, const std::string& dstPath) {
  Core::Common::Platform::UnnamedFile file(dstPath, 0600);
  file.Write(bytes.data(), bytes.size());
  file.LinkAs();
}

}  // namespace Ruvex::Excel
