#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"

#include <algorithm>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/Platform/UnnamedFile.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Painting/Legacy/XlsCommentPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsSheetFills.h"
#include "Ruvex.Excel/Painting/Legacy/XlsSheetViews.h"
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsPalette.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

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

// Drawings and charts are copied as they are: each sheet that has them lists them.
void ListDrawings(Xls::XlsBook& book, std::size_t sheet, std::vector<UnpaintedElement>& unpainted) {
  const std::string& name = book.SheetName(sheet);
  if (book.IsChartSheet(sheet)) {
    unpainted.push_back(UnpaintedElement::OfChart(name, std::nullopt));
    return;
  }
  for (const Xls::XlsRawRecord& r : book.SheetRecords(sheet)) {
    if (r.Sid != Xls::Sid::Obj || r.Body.size() < 6 || LoadU16(r.Body, 0) != 0x15) continue;
    const std::uint16_t type = LoadU16(r.Body, 4);
    if (type == Xls::ObjType::Chart)
      unpainted.push_back(UnpaintedElement::OfChart(name, std::nullopt));
    else if (type != Xls::ObjType::Comment)
      unpainted.push_back(UnpaintedElement::OfShape(name, std::nullopt));
  }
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
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    const std::string name = book.SheetName(s);
    ListDrawings(book, s, unpainted);
    auto found = plans.find(name);
    if (found == plans.end() || !found->second) {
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
  if (in.ShowLegend)
    for (std::size_t s = 0; s < book.SheetCount(); ++s) {
      auto found = plans.find(book.SheetName(s));
      if (!book.IsChartSheet(s) && found != plans.end() && found->second && found->second->Legend)
        unpainted.push_back({book.SheetName(s), "Log.UnpaintedItem.Legend"});
    }
  if (in.Reveal.Reveal) XlsSheetViews::RevealHidden(book, in.Reveal);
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
