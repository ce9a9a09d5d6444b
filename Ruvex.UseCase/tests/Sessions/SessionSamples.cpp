/*
 * Builds fixed records that the tests save, read back and compare as text. Everything comes from
 * literals, so two calls give equal records and a difference in the bytes points to the storage
 * code. FullSessionRecord assembles the options, nested snapshots and both sample rows into one
 * record; tests then change its id, kind or contents as they need.
 */
#include "Ruvex.UseCase/tests/Sessions/SessionSamples.h"

#include "Ruvex.UseCase/Sessions/SessionFile.h"

namespace Ruvex::UseCase::Testing {

using namespace Core::Comparison;

ComparisonRow TwoWayCellRow() {
  ComparisonRow row;
  row.kind = "cell";
  row.path = "Book.xlsx/Sheet1";
  row.a = RowSide{.at = "B7", .value = "=SUM(A1:A3)", .link = "https://example.com/a?b&c", .strike = "0-3"};
  row.b = RowSide{.at = "B7", .value = "12"};
  row.mark = StoredMark{.content = "differs"};
  return row;
}

// The original has 1, A changed it to 2 and B no longer has the row, which is why the mark says
// changed, deleted and conflict.
ComparisonRow ThreeWayCellRow() {
  ComparisonRow row;
  row.kind = "cell";
  row.path = "Sheet1";
  row.o = RowSide{.at = "C2", .value = "1"};
  row.a = RowSide{.at = "C2", .value = "2"};
  row.b = RowSide{.absent = "noRow"};
  row.mark = StoredMark{.a = "changed", .aRenamed = true, .b = "deleted", .relation = "conflict", .container = true};
  row.unreadable = std::vector<std::string>{"B"};
  row.error = "B: 読めません";
  row.Depth = 3;
  return row;
}

SessionRecord FullSessionRecord() {
  ComparisonOptions options;
  options.MaxRcIterations = 1;
  options.TryBothOrders = true;
  options.WeakMatchReleaseFloor = 0.7;
  options.RowWeightFactorsA = WeightFactorMap({{3, 2.0}, {0, 0.5}});
  options.ColumnWeightFactorsB = WeightFactorMap({{1, 0.0}});
  options.RowPins = PinMap({{1, 4}});
  // One anti-pin names a pair, the other two name a line on one side only, so both stored forms
  // occur.
  options.ColumnAntiPins = AntiPinList({AntiPin(2, 5), AntiPin::WholeA(3), AntiPin::WholeB(0)});
  options.PerSheetPins =
      PerSheetPinsMap({{"売上<&>", SheetPins{PinMap({{0, 1}}), {}, AntiPinList({AntiPin(1, 1)}), {}}}});
  // The tab in the sheet name has to be escaped in JSON, as do the quotes in SrcA below.
  options.PerSheetWeightFactors =
      PerSheetWeightFactorsMap({{"Sheet\t2", SheetWeightFactors{{}, WeightFactorMap({{7, 1.25}}), {}, {}}}});
  options.MemoryMode = MemoryMode::SaveMemory;
  // This is 2^53 + 1, which a double cannot hold: read through one it would come back as
  // 9007199254740992.
  options.MoveReleaseBudgetPairs = 9'007'199'254'740'993;

  // Each alignment gives the line counts of A and B, the matched count, moved pairs, and the label
  // ranges found on A or B only.
  SheetSnapshot sheet{"Sheet1",
                      "Sheet 1",
                      "changed",
                      true,
                      AxisAlignment{10, 12, 8, {{"5", "10"}}, {"3-4"}, {"11", "12-13"}},
                      AxisAlignment{3, 3, 3, {}, {}, {}},
                      {{"2", "2", 0, 3}, {"7", "8", 5, 1}},
                      {}};
  SheetSnapshot onlyA{"Old", std::nullopt, "onlyA", false, {}, {}, {}, {}};

  ContainerSnapshot leaf{{FileSnapshot{"c.xlsx", "c.xlsx", "same", std::nullopt, {}}}, {}};
  // x is "same" although y inside it is "changed", since a folder's state speaks for its own files
  // only.
  ContainerSnapshot container{
      {FileSnapshot{"a.xlsx", "a.xlsx", "changed", std::nullopt, {sheet}},
       FileSnapshot{"b.xls", "b.xls", "error", "b.xls: 破損しています", {}}},
      {FolderSnapshot{"x", "x", "same", ContainerSnapshot{{}, {FolderSnapshot{"y", "y", "changed", leaf}}}},
       FolderSnapshot{std::nullopt, "new", "onlyB", {}}}};

  SessionRecord r;
  r.FormatVersion = 2;
  r.Id = "3kq9";
  r.ParentId = "bcdf";
  r.Origin = "cli";
  r.Kind = ComparisonKind::Workbook3;
  r.Options = options;
  r.SrcA = "/data/a \"quoted\".xlsx";
  r.SrcB = "/data/b.xlsx";
  r.SheetA = "Sheet1";
  r.SheetB = "Sheet 1";
  r.SrcO = "/data/o.xlsx";
  r.SheetO = "原本";
  r.Pairing = std::make_shared<const std::vector<PairLink>>(std::vector<PairLink>{{0, 0}, {1, -1}, {-1, 1}});
  r.Summary = "A changed, B changed";
  r.Sheets = std::make_shared<const std::vector<SheetSnapshot>>(std::vector<SheetSnapshot>{sheet, onlyA});
  r.Container = std::make_shared<const ContainerSnapshot>(container);
  // The lists are shared and const, so copies of a record share them; a test that needs other rows
  // puts in a new pointer.
  r.Rows = std::make_shared<const std::vector<ComparisonRow>>(
      std::vector<ComparisonRow>{TwoWayCellRow(), ThreeWayCellRow()});
  r.TwoWay = TwoWayIds{"3kq9-oa", std::nullopt};
  r.Painted = ThreeWayPainted{"/out/o", std::nullopt, "/out/b"};
  r.OutputPaths =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"/out/【3kq9】【A】a.xlsx", ""});
  r.ReportPath = "/out/report.xlsx";
  // The three times have seven fractional digits, none and one. ParseTime returns an optional that
  // is dereferenced unchecked, so these texts must stay valid.
  r.SavedAtUtc = *SessionFile::ParseTime("2025-03-04T05:06:07.1234567Z");
  r.SrcAModifiedUtc = *SessionFile::ParseTime("2025-03-04T05:06:07Z");
  r.SrcOModifiedUtc = *SessionFile::ParseTime("1999-12-31T23:59:59.5Z");
  return r;
}

}  // namespace Ruvex::UseCase::Testing
