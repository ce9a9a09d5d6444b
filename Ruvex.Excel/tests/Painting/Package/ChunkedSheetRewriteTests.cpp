/*
 * Checks that rewriting a worksheet part in chunks yields what a single pass yields. Rows and
 * Sheet build the worksheet XML, Plan says what to mark in it, and Paint runs WorksheetPainter
 * over it and returns the sheet, the styles and a failure as plain strings to compare. The
 * reference comes from Paint without sizes; the chunked runs pass sizes and must match it. Equal
 * bytes alone would not show that chunks were used, so the tests also read the running count
 * ChunksJoined before and after.
 */
#include "Ruvex.Excel/Painting/Package/ChunkedSheetRewrite.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/parallel_invoke.h>

#include <typeinfo>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Excel/Painting/Package/WorksheetPainter.h"
#include "Ruvex.Excel/tests/Painting/Package/PaintXmlTestSupport.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {
namespace chunked_rewrites {

using Core::Common::ProcessorCount;
using PaintTesting::Indexes;
using PaintTesting::Texts;

const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The copy of a sheet part and of its styles, or the failure the rewrite ended with.
struct Painted {
  // After a failure this holds whatever was written before the throw.
  std::string Sheet;
  // Stays empty after a failure.
  std::string Styles;
  std::string Failure;
};

struct Case {
  const char* Name;
  std::string Xml;
  bool Planned = true;
  bool Reveal = false;
};

// The presence of sizes hands the part's byte length to the painter; without sizes the painter
// gets no length, which gives the one-pass reference. The values in sizes are installed here only
// when processors is given as well.
Painted Paint(const Case& c, const SheetPaintPlan& plan, std::optional<ChunkedSheetRewrite::Sizes> sizes,
              std::optional<int> processors) {
  // Each run starts from its own new styles document, so the formats one run adds cannot shift the
  // indexes of the next.
  XmlDocument styles = StylesBuilder::NewStylesDocument();
  StylesBuilder::EnsureMinimal(styles);
  StylesBuilder builder(styles);
  // Without a processor count, the caller holds the overrides.
  std::optional<ProcessorCount::Override> cores;
  std::optional<ChunkedSheetRewrite::SizesOverride> chunking;
  if (processors) {
    cores.emplace(*processors);
    if (sizes) chunking.emplace(*sizes);
  }
  Formats::MemoryByteSource in(c.Xml);
  Formats::StringXmlOutput out;
  Painted painted;
  SheetViewState view;
  view.Reset = true;
  try {
    WorksheetPainter::PaintWorksheet(in, out, c.Planned ? &plan : nullptr, builder, PaintColors::Default(), view,
                                     c.Reveal ? PaintRevealSpec{true, 20, 9} : PaintRevealSpec::None(),
                                     std::string("rIdLegend"),
                                     sizes ? std::optional<std::uint64_t>(c.Xml.size()) : std::nullopt);
  } catch (const std::exception& e) {
    // The exception's type is part of the text, so a chunked run that throws another type with the
    // same message still counts as different.
    painted.Failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  painted.Sheet = out.Bytes();
  if (painted.Failure.empty()) painted.Styles = XmlDom::SaveToString(styles);
  return painted;
}

// Rows 1..140 in runs, with gaps the plan fills, rows and cells without r,
// inline and shared strings, formulas (shared ones too), hidden rows, cell
// formats first met far down, and what follows the rows.
std::string Rows(int from, int to, const std::string& extra = "") {
  std::string rows;
  for (int r = from; r <= to; ++r) {
    // Leaves out 14 of the rows 1 to 140: 5, 22, 39 and so on to 124, and 23, 46, 69 and so on to
    // 138.
    if (r % 17 == 5 || r % 23 == 0) continue;  // gaps
    const std::string n = std::to_string(r);
    // True for rows 7, 36, 65, 94 and 123. The row before each of them is present, so counting on
    // from it gives the number that their cells name.
    const bool noRef = r % 29 == 7;
    rows += noRef ? "<row spans=\"1:5\">" : "<row r=\"" + n + "\"" + (r % 11 == 3 ? " hidden=\"1\"" : "") + ">";
    // The format index rises every 20 rows: 0 at row 1, 6 at row 139, and 7 for the first time at
    // row 140.
    rows += "<c r=\"A" + n + "\" s=\"" + std::to_string(r / 20) + "\"><v>" + n + "</v></c>";
    rows += "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c>";
    if (r % 5 == 0) rows += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>x &amp; y</t></is></c>";
    if (r == 40) rows += "<c r=\"D40\"><f t=\"shared\" ref=\"D40:D60\" si=\"0\">A40*2</f><v>80</v></c>";
    if (r > 40 && r <= 60) rows += "<c r=\"D" + n + "\"><f t=\"shared\" si=\"0\"/><v>1</v></c>";
    // The column follows from the cell before: after D in rows 40 to 60, but after B in row 61,
    // which has neither C nor D.
    rows += "<c s=\"" + std::to_string(r % 4) + "\"><f>SUM(A1:A" + n + ")</f></c>";  // E, without r
    rows += "</row>";
    if (r % 13 == 0) rows += "\n";
    // Row 70 is not a gap, so extra lands right before row 71. A range that ends before row 70
    // drops it.
    if (r == 70) rows += extra;
  }
  return rows;
}

// Wraps rows in a complete worksheet; head goes right before sheetData, tail after the conditional
// formatting. The dimension stays A1:E140 whatever rows are passed.
std::string Sheet(const std::string& rows, const std::string& head = "", const std::string& tail = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + PaintTesting::kMain +
         "\" xmlns:r=\"" + kRels + "\">\n<sheetPr><tabColor rgb=\"FF00FF00\"/></sheetPr><dimension ref=\"A1:E140\"/>" +
         "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>" +
         "<sheetFormatPr defaultRowHeight=\"15\" zeroHeight=\"1\"/><cols><col min=\"2\" max=\"3\" width=\"5\" " +
         "hidden=\"1\"/></cols>" + head + "<sheetData>" + rows +
         "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells><conditionalFormatting " +
         "sqref=\"A1\"><cfRule type=\"expression\"/></conditionalFormatting>" + tail + "</worksheet>";
}

// The addresses cover cells the source lacks as well as ones it has: A5, C5 and A90 lie in gap
// rows, and row 100 ends before column E. B9 is in two sets at once, B131 is both a differing cell
// and one with its own paint, and D140 is in the last row.
SheetPaintPlan Plan() {
  SheetPaintPlan plan;
  plan.DiffCellAddresses = Texts({"A2", "B9", "C30", "E44", "A90", "B131", "C122", "A5", "D140"});
  plan.UnknownCellAddresses = Texts({"B9", "E100", "A120", "C5"});
  plan.RedundantRows = Indexes({4, 22, 56, 90, 125, 138});  // 5, 23, 57, 126 are gaps
  plan.MovedRows = Indexes({10, 74, 96, 106});
  plan.RedundantColumns = Indexes({6});
  plan.MovedColumns = Indexes({2});
  plan.CellPaints = ReadOnlyMap<std::string, ClassPaint>({{"B131", ClassPaint{"FFFF6060", true}}});
  plan.RowPaints = ReadOnlyMap<int, ClassPaint>({{125, ClassPaint{"FF6060FF", false}}});
  plan.HasDiff = true;
  return plan;
}

// The chunked rewrite gives the one-pass rewrite's bytes, styles and
// failures, wherever the cuts fall and at any processor count.
TEST(ChunkedSheetRewriteTests, GivesTheOnePassBytes) {
  // Rows out of order across cuts, elements out of place, a cut inside a
  // comment, a token left to libxml2, malformed rows: each one ends the
  // chunks at that point, or the guess of a chunk's start proves wrong.
  std::string descending;
  for (int r = 140; r >= 100; --r)
    descending += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"/></row>";
  // The cases that insert a row 71 produce that number twice, since Rows goes on with its own row
  // 71 after the extra text.
  const std::vector<Case> cases = {
      {"rich", Sheet(Rows(1, 140))},
      {"without a plan", Sheet(Rows(1, 140)), false, true},
      {"revealed", Sheet(Rows(1, 140)), true, true},
      {"out of order", Sheet(Rows(1, 60) + descending + Rows(61, 99))},
      {"element among rows", Sheet(Rows(1, 140, "<foo><c r=\"A1\"/></foo>"))},
      {"cols among rows", Sheet(Rows(1, 140, "<row r=\"71\"><c r=\"A71\"><cols/></c></row>"))},
      {"comment", Sheet(Rows(1, 140, "<!-- <row r=\"3\"> -->"))},
      {"cdata",
       Sheet(Rows(1, 140, "<row r=\"71\"><c r=\"A71\" t=\"inlineStr\"><is><t><![CDATA[<x>]]></t></is></c></row>"))},
      {"malformed", Sheet(Rows(1, 140, "<row r=\"71\"><c r=\"A71\"></row>"))},
      {"truncated", Sheet(Rows(1, 140)).substr(0, 4000)},
      {"drawing after", Sheet(Rows(1, 140), "", "<drawing r:id=\"rId9\"/><extLst/>")},
      {"no rows", Sheet("")},
      {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE x><worksheet xmlns=\"" + PaintTesting::kMain + "\"><sheetData>" +
                      Rows(1, 40) + "</sheetData></worksheet>"},
      {"prefixed", "<x:worksheet xmlns:x=\"" + PaintTesting::kMain +
                       "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A2\"/>"
                       "</x:row></x:sheetData></x:worksheet>"},
  };
  const SheetPaintPlan plan = Plan();
  for (const Case& c : cases) {
    const Painted expected = Paint(c, plan, std::nullopt, 1);
    for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{200}, std::size_t{1500}}) {
      for (int processors : {1, 4}) {
        // The count runs on across cases, so only its growth during this one call says anything.
        const std::uint64_t joined = ChunkedSheetRewrite::ChunksJoined();
        const Painted actual = Paint(c, plan, ChunkedSheetRewrite::Sizes{chunkBytes, 0}, processors);
        const std::string what = std::string(c.Name) + ", chunks of " + std::to_string(chunkBytes) + ", " +
                                 std::to_string(processors) + " processors";
        EXPECT_EQ(actual.Failure, expected.Failure) << what;
        EXPECT_EQ(actual.Styles, expected.Styles) << what;
        // How much was written before a failure is not compared, only the failure itself.
        if (expected.Failure.empty()) {
          EXPECT_EQ(actual.Sheet, expected.Sheet) << what;
        }
        // At least three chunks must have been joined, even on one processor and with chunks of
        // 1500 bytes; otherwise this would compare one single pass with another.
        if (std::string_view(c.Name) == "rich") {
          EXPECT_GT(ChunkedSheetRewrite::ChunksJoined(), joined + 2) << what;
        }
      }
    }
  }
}

// Two parts rewritten side by side on a pool of two threads, each waiting for
// its chunks from a thread of the pool, both finish.
TEST(ChunkedSheetRewriteTests, PartsSideBySideOnASmallPoolFinish) {
  // The limit includes the calling thread, so the two parts below can occupy both threads. A wait
  // that blocked them both would show up as a hang, not as a failed expectation.
  const tbb::global_control pool(tbb::global_control::max_allowed_parallelism, 2);
  const Case c{"rich", Sheet(Rows(1, 140))};
  const SheetPaintPlan plan = Plan();
  const Painted expected = Paint(c, plan, std::nullopt, 1);
  const ChunkedSheetRewrite::Sizes sizes{1, 0};
  // Both overrides are set once here and outlive the two parallel calls. Paint gets no processor
  // count there, so it does not install overrides from two threads at once.
  const ChunkedSheetRewrite::SizesOverride chunking(sizes);
  const ProcessorCount::Override cores(2);
  const std::uint64_t joined = ChunkedSheetRewrite::ChunksJoined();
  Painted first, second;
  tbb::parallel_invoke([&] { first = Paint(c, plan, sizes, std::nullopt); },
                       [&] { second = Paint(c, plan, sizes, std::nullopt); });
  // The count covers both parts, each with 126 rows (140 less the 14 gaps).
  EXPECT_GT(ChunkedSheetRewrite::ChunksJoined(), joined + 100);
  EXPECT_EQ(first.Sheet, expected.Sheet);
  EXPECT_EQ(second.Sheet, expected.Sheet);
}

}  // namespace chunked_rewrites
}  // namespace
}  // namespace Ruvex::Excel
