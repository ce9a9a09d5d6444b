/*
 * Lays out the legend as a flat list of boxes. Book selects the two-way or three-way form, and
 * Rows, RowCount and the size methods derive from it and from UnknownCells. Boxes puts those
 * numbers together: the frame, the source line and the title first, then the swatches and
 * description of each row from top to bottom. RowCount must agree with the rows Boxes draws, since
 * the frame's height comes from it.
 */
#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"

#include "Ruvex.Excel/Painting/Planning/PaintTones.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

namespace {

using Core::Comparison::ThreeWay::ThreeWayClass;
using Localization::Loc;

// The first row starts below the title, which ends at 17 + 24 = 41. A step of 26 with a height of
// 19 leaves 7 points between rows.
constexpr double kLegendRowTop = 50;
constexpr double kLegendRowStep = 26;
constexpr double kLegendRowHeight = 19;
constexpr double kLegendSwatchLeft = 24;

// Verified and unverified conflicts share one look: red words and the conflict description.
bool IsLegendConflictRow(ThreeWayClass c) {
  return c == ThreeWayClass::Conflict || c == ThreeWayClass::ConflictUnverified;
}

LegendBox LegendTextBox(double x, double y, double w, double h, std::string text) {
  LegendBox box;
  box.X = x;
  box.Y = y;
  box.W = w;
  box.H = h;
  box.Text = std::move(text);
  return box;
}

// Has the same height as the text boxes of a row, so a swatch and its description line up when
// given the same y. Passing no fill selects the look for unknown values.
LegendBox LegendSwatch(double x, double y, double w, std::optional<std::string> fill) {
  LegendBox box;
  box.X = x;
  box.Y = y;
  box.W = w;
  box.H = kLegendRowHeight;
  box.Line = "A6A6A6";
  box.LinePt = 0.75;
  if (fill) {
    box.Fill = std::move(fill);
  } else {
    // Cells of unknown value are drawn dotted over white.
    box.Fill = "FFFFFF";
    box.Dots = true;
  }
  return box;
}

std::string LegendDescribed(std::string_view key) { return Loc::Get("Legend.Leader") + Loc::Get(key); }

}  // namespace

PaintLegend PaintLegend::ThreeWay(ThreeWayBook book, bool unknownCells) {
  return {book, book == ThreeWayBook::B ? Core::Common::Side::B : Core::Common::Side::A, unknownCells};
}

// The order here is the order from top to bottom in the legend. The legends of books A and B list
// that book's own changes and conflicts; book O's covers both sides.
std::vector<PaintLegend::ThreeWayClass> PaintLegend::Rows() const {
  if (!Book) return {};
  switch (*Book) {
    case ThreeWayBook::O:
      return {ThreeWayClass::A, ThreeWayClass::B, ThreeWayClass::Same, ThreeWayClass::Conflict};
    case ThreeWayBook::A:
      return {ThreeWayClass::A, ThreeWayClass::Conflict};
    case ThreeWayBook::B:
      return {ThreeWayClass::B, ThreeWayClass::Conflict};
  }
  return {};
}

// The 3 stands for the two-way rows: differing, one-side and moved cells. Book O with unknown
// cells gives 4 + 1 = 5.
int PaintLegend::RowCount() const {
  const int rows = Book ? static_cast<int>(Rows().size()) : 3;
  return rows + (UnknownCells ? 1 : 0);
}

double PaintLegend::Width() const {
  if (!Book) return UnknownCells ? 330 : 300;
  return UnknownCells ? 416 : 370;
}

double PaintLegend::TextLeft() const { return Book ? 163 : 78; }

// Leaves 4 points free at the right edge: a two-way legend without unknown cells has 300 - 78 - 4
// = 218.
double PaintLegend::TextWidth() const { return Width() - TextLeft() - 4; }

// Top of the last row, plus its height and a bottom margin of 12. Three rows give 2 * 26 + 50 + 19
// + 12 = 133, five give 185.
double PaintLegend::Height() const { return (RowCount() - 1) * kLegendRowStep + kLegendRowTop + kLegendRowHeight + 12; }

LegendFont PaintLegend::FontFor(std::string_view language) {
  if (language == "zh") return {"Microsoft YaHei UI", "020B0503020204020204", 34, 134, "zh-CN"};
  return {"BIZ UDPゴシック", "020B0400000000000000", 50, 128, "ja-JP"};
}

// For books A and B the class matters just as conflict or not, because the copy already tells
// whose change it is. Book O needs a text per class, with the unknown and unverified variants
// sharing the text of their base class.
std::string_view PaintLegend::Description(ThreeWayClass cls, ThreeWayBook book) {
  const bool conflict = IsLegendConflictRow(cls);
  switch (book) {
    case ThreeWayBook::A:
      return conflict ? "Legend3.ChangedConflictWithB" : "Legend3.Changed";
    case ThreeWayBook::B:
      return conflict ? "Legend3.ChangedConflictWithA" : "Legend3.Changed";
    case ThreeWayBook::O:
      break;
  }
  switch (cls) {
    case ThreeWayClass::A:
    case ThreeWayClass::AUnknown:
      return "Legend3.A";
    case ThreeWayClass::B:
    case ThreeWayClass::BUnknown:
      return "Legend3.B";
    case ThreeWayClass::Same:
      return "Legend3.Same";
    case ThreeWayClass::Conflict:
    case ThreeWayClass::ConflictUnverified:
      return "Legend3.Conflict";
  }
  return "Legend3.Changed";
}

std::vector<LegendBox> PaintLegend::Boxes(const PaintColors& colors) const {
  std::vector<LegendBox> boxes;
  LegendBox frame;
  frame.W = Width();
  frame.H = Height();
  frame.Fill = "FFFFFF";
  frame.FillOpacity = 0.8;
  frame.Line = "000000";
  frame.LinePt = 1.5;
  boxes.push_back(frame);
  boxes.push_back(LegendTextBox(3, 3, 160, 16, Loc::Get(Book ? "Legend3.Source" : "Legend2.Source")));
  LegendBox title = LegendTextBox(3, 17, 160, 24, Loc::Get("Legend.Title"));
  title.FontPt = 14;
  title.Bold = true;
  boxes.push_back(title);

  double y = kLegendRowTop;
  if (!Book) {
    // The unknown row has to stay last: the loop below stops after RowCount entries, 3 without
    // unknown cells and 4 with them. Side matters in the second row, which names the book that has
    // the extra content.
    const std::pair<std::optional<std::string>, std::string_view> candidates[] = {
        {PaintTones::Rgb(colors.DiffCell), "Legend2.DiffCell"},
        {PaintTones::Rgb(colors.Redundant), Side == Core::Common::Side::B ? "Legend2.OnlyB" : "Legend2.OnlyA"},
        {PaintTones::Rgb(colors.Moved), "Legend2.Moved"},
        {std::nullopt, "Legend.Unknown"},
    };
    for (int i = 0; i < RowCount(); ++i, y += kLegendRowStep) {
      boxes.push_back(LegendSwatch(kLegendSwatchLeft, y, 40, candidates[i].first));
      boxes.push_back(
          LegendTextBox(TextLeft(), y, TextWidth(), kLegendRowHeight, LegendDescribed(candidates[i].second)));
    }
    return boxes;
  }

  // Each row shows two samples, the cell colour from x = 24 to 70 and the band colour from 74 to
  // 149, followed by the text at 163. Both samples carry a word in the font colour the row
  // explains.
  for (ThreeWayClass cls : Rows()) {
    const bool conflict = IsLegendConflictRow(cls);
    const std::string word = Loc::Get(conflict ? "Legend3.RedText" : "Legend3.BlackText");
    const std::string wordColor = conflict ? "FF0000" : "000000";
    auto withWord = [&](LegendBox box) {
      box.Text = word;
      box.TextColor = wordColor;
      box.Center = true;
      return box;
    };
    boxes.push_back(
        withWord(LegendSwatch(kLegendSwatchLeft, y, 46, PaintTones::Rgb(ThreeWayPaintColors::Cell(cls, *Book)))));
    boxes.push_back(withWord(LegendSwatch(74, y, 75, PaintTones::Rgb(ThreeWayPaintColors::Band(cls, *Book)))));
    boxes.push_back(
        LegendTextBox(TextLeft(), y, TextWidth(), kLegendRowHeight, LegendDescribed(Description(cls, *Book))));
    y += kLegendRowStep;
  }
  // Here y already points below the last class row. RowCount included this row, so the frame is
  // tall enough for it.
  if (UnknownCells) {
    boxes.push_back(LegendSwatch(kLegendSwatchLeft, y, 46, std::nullopt));
    boxes.push_back(LegendTextBox(TextLeft(), y, TextWidth(), kLegendRowHeight, LegendDescribed("Legend.Unknown")));
  }
  return boxes;
}

}  // namespace Ruvex::Excel
