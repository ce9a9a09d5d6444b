#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/tests/Sessions/SessionSamples.h"

using namespace Ruvex::UseCase;
using Ruvex::Core::Common::FormatException;
using Ruvex::Core::Comparison::AntiPin;
using Ruvex::Core::Comparison::ComparisonOptions;
using Ruvex::Core::Comparison::MemoryMode;

namespace {

std::string MinimalSessionJson(const std::string& extra = "") {
  return R"({"Id":"3kq9","Kind":"Workbook","Options":null)" + extra + "}";
}

std::string SessionJsonWithOptions(const std::string& members) {
  return R"({"Id":"3kq9","Kind":"Workbook","Options":{)" + members + "}}";
}

std::string SessionJsonWithRow(const std::string& row) { return MinimalSessionJson(R"(,"Rows":[)" + row + "]"); }

std::string SessionJsonWithSheet(const std::string& sheet) {
  return MinimalSessionJson(R"(,"Sheets":[)" + sheet + "]");
}

SessionRecord ReadSessionText(const std::string& text) {
  auto record = SessionFile::FromText(text);
  if (!record) throw std::runtime_error("no record");
  return *record;
}

}  // namespace

TEST(SessionFile, EmptyRecordIsWrittenWithEveryKeyInOrder) {
  EXPECT_EQ(SessionFile::ToText(SessionRecord{}),
            R"({"FormatVersion":0,"Id":null,"ParentId":null,"Origin":null,"Kind":"Sheet","Options":null,)"
            R"("SrcA":null,"SrcB":null,"SheetA":null,"SheetB":null,"SrcO":null,"SheetO":null,"Pairing":null,)"
            R"("Summary":null,"Sheets":[],"Container":null,"Rows":null,"TwoWay":null,"Painted":null,)"
            R"("OutputPaths":[],"ReportPath":null,"SavedAtUtc":"0001-01-01T00:00:00Z","SrcAModifiedUtc":null,)"
            R"("SrcBModifiedUtc":null,"SrcOModifiedUtc":null})");
}

TEST(SessionFile, OptionsAreWrittenWithAllTheirKeysAndStoredMaps) {
  SessionRecord record;
  record.Options = ComparisonOptions{};
  EXPECT_NE(SessionFile::ToText(record).find(std::string(R"("Options":)") + Testing::DefaultOptionsJson + ","),
            std::string::npos);

  const std::string text = SessionFile::ToText(Testing::FullSessionRecord());
  for (const char* part : {
           R"("MaxRcIterations":1,"TryBothOrders":true,)",
           R"("ColumnWeightFactorsB":{"1":0},"RowWeightFactorsA":{"0":0.5,"3":2},"RowWeightFactorsB":{},)",
           R"("PerSheetWeightFactors":{"Sheet\t2":{"ColumnFactorsA":{},"ColumnFactorsB":{"7":1.25},)"
           R"("RowFactorsA":{},"RowFactorsB":{}}},"RowPins":{"1":4},"ColumnPins":{},"RowAntiPins":[],)",
           R"("ColumnAntiPins":[{"A":2,"B":5},{"A":3,"B":null},{"A":null,"B":0}],)",
           R"("PerSheetPins":{"売上<&>":{"RowPins":{"0":1},"ColumnPins":{},"RowAntiPins":[{"A":1,"B":1}],)"
           R"("ColumnAntiPins":[]}},)",
           R"("WeakMatchReleaseFloor":0.7,"MoveReleaseBudgetPairs":9007199254740993,)",
           R"("MemoryMode":1,)",
       })
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(SessionFile, RowsAndSnapshotsCarryEveryKey) {
  const std::string text = SessionFile::ToText(Testing::FullSessionRecord());
  for (const std::string& part : {
           std::string(R"({"kind":"cell","path":"Book.xlsx/Sheet1","o":null,)"
                       R"x("a":{"name":null,"at":"B7","gap":null,"value":"=SUM(A1:A3)","unknown":null,"absent":null,)x"
                       R"("link":"https://example.com/a?b&c","hint":null,"strike":"0-3","type":null,"element":null,)"
                       R"("refersTo":null,"values":null,"categories":null},)"
                       R"("b":{"name":null,"at":"B7","gap":null,"value":"12",)"),
           std::string(R"("mark":{"content":"differs","naming":null,"a":null,"aRenamed":null,"b":null,)"
                       R"("bRenamed":null,"relation":null,"renameRelation":null,"aUncertain":null,)"
                       R"("bUncertain":null,"relationUncertain":null,"container":null,"hasConflicts":null},)"
                       R"("unreadable":null,"error":null})"),
           std::string(R"("mark":{"content":null,"naming":null,"a":"changed","aRenamed":true,"b":"deleted",)"
                       R"("bRenamed":null,"relation":"conflict",)"),
           std::string(R"("unreadable":["B"],"error":"B: 読めません"})"),
           std::string(R"({"nameA":"Old","nameB":null,"state":"onlyA","renamed":false,)"
                       R"("rows":{"countA":0,"countB":0,"matched":0,"movedAtoB":[],"surplusA":[],"surplusB":[]},)"
                       R"("columns":{"countA":0,"countB":0,"matched":0,"movedAtoB":[],"surplusA":[],"surplusB":[]},)"
                       R"("rowScores":[],"columnScores":[]})"),
           std::string(R"("rows":{"countA":10,"countB":12,"matched":8,"movedAtoB":[{"a":"5","b":"10"}],)"
                       R"("surplusA":["3-4"],"surplusB":["11","12-13"]},)"),
           std::string(R"("rowScores":[{"a":"2","b":"2","agree":0,"diff":3},{"a":"7","b":"8","agree":5,"diff":1}])"),
           std::string(
               R"({"nameA":"b.xls","nameB":"b.xls","state":"error","error":"b.xls: 破損しています","sheets":[]})"),
           std::string(R"({"nameA":null,"nameB":"new","state":"onlyB","node":{"files":[],"subfolders":[]}})"),
           std::string(R"("TwoWay":{"oa":"3kq9-oa","ob":null},"Painted":{"O":"/out/o","A":null,"B":"/out/b"},)"),
           std::string(R"("SavedAtUtc":"2025-03-04T05:06:07.1234567Z","SrcAModifiedUtc":"2025-03-04T05:06:07Z",)"
                       R"("SrcBModifiedUtc":null,"SrcOModifiedUtc":"1999-12-31T23:59:59.5Z"})"),
       })
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_NE(text.find(R"("o":{"name":null,"at":"C2")"), std::string::npos);
  EXPECT_NE(text.find(R"("SrcA":"/data/a \"quoted\".xlsx")"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(SessionFile, EveryRecordKindRoundTrips) {
  const SessionRecord full = Testing::FullSessionRecord();
  const std::string text = SessionFile::ToText(full);
  const SessionRecord read = ReadSessionText(text);
  EXPECT_EQ(SessionFile::ToText(read), text);

  EXPECT_EQ(read.Id, full.Id);
  EXPECT_EQ(read.Kind, ComparisonKind::Workbook3);
  EXPECT_EQ(read.Options->ToString(), full.Options->ToString());
  EXPECT_EQ(*read.Pairing, *full.Pairing);
  EXPECT_EQ(*read.Sheets, *full.Sheets);
  EXPECT_EQ(*read.Container, *full.Container);
  EXPECT_EQ(read.TwoWay, full.TwoWay);
  EXPECT_EQ(read.Painted, full.Painted);
  EXPECT_EQ(*read.OutputPaths, *full.OutputPaths);
  EXPECT_EQ(read.SavedAtUtc, full.SavedAtUtc);
  EXPECT_EQ(read.SrcOModifiedUtc, full.SrcOModifiedUtc);
  ASSERT_EQ(read.Rows->size(), 2u);
  ComparisonRow threeWay = Testing::ThreeWayCellRow();
  threeWay.Depth = 0;  // the depth is not stored
  EXPECT_EQ((*read.Rows)[1], threeWay);
  EXPECT_EQ((*read.Rows)[0], Testing::TwoWayCellRow());
  EXPECT_TRUE((*read.Rows)[1].mark->IsThreeWay());
  EXPECT_FALSE((*read.Rows)[0].mark->IsThreeWay());
}

TEST(SessionFile, TimesKeepTheirFullPrecision) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"2025-03-04T05:06:07Z", "2025-03-04T05:06:07Z"},
      {"2025-03-04T05:06:07.1200000Z", "2025-03-04T05:06:07.12Z"},
      {"2025-03-04T05:06:07.0000001Z", "2025-03-04T05:06:07.0000001Z"},
      {"2025-03-04T14:06:07.5+09:00", "2025-03-04T05:06:07.5Z"},
      {"2025-03-04T05:06:07", "2025-03-04T05:06:07Z"},
  };
  for (const auto& c : cases) {
    const auto time = SessionFile::ParseTime(c.written);
    ASSERT_TRUE(time) << c.written;
    EXPECT_EQ(SessionFile::TimeText(*time), c.read);
  }
  EXPECT_FALSE(SessionFile::ParseTime("yesterday"));
}

TEST(SessionFile, ReaderTakesWhatThePartsAllow) {
  EXPECT_EQ(ReadSessionText(MinimalSessionJson()).FormatVersion, 0);
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson()).IsCurrentFormat());
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson()).Options);
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson()).IsComplete());
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson()).Sheets);  // missing lists stay missing
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson(R"(,"OutputPaths":null)")).OutputPaths);
  EXPECT_EQ(ReadSessionText(MinimalSessionJson(R"(,"IsComplete":true,"Unknown":{"x":[1,2]})")).Id, "3kq9");
  EXPECT_EQ(ReadSessionText("\xEF\xBB\xBF" + MinimalSessionJson()).Id, "3kq9");
  EXPECT_EQ(ReadSessionText(R"({"Id":null,"Kind":"workbook3","Options":null})").Kind, ComparisonKind::Workbook3);
  EXPECT_EQ(ReadSessionText(R"({"Id":"3kq9","Kind":4,"Options":null})").Kind, ComparisonKind::Workbook3);
  EXPECT_EQ(ReadSessionText(R"({"Id":"3kq9","Kind":"SHEET3","Options":null})").Kind, ComparisonKind::Sheet3);
  EXPECT_EQ(ReadSessionText(MinimalSessionJson(R"(,"SavedAtUtc":"2025-03-04T05:06:07.5Z")")).SavedAtUtc,
            SessionFile::ParseTime("2025-03-04T05:06:07.5Z"));
  EXPECT_EQ(ReadSessionText(MinimalSessionJson()).SavedAtUtc, SessionRecord::MinTime());

  // Missing option keys give zero values, not the defaults.
  const ComparisonOptions empty = *ReadSessionText(SessionJsonWithOptions("")).Options;
  EXPECT_FALSE(empty.ConsiderRowGaps);
  EXPECT_FALSE(empty.DetectMoves);
  EXPECT_EQ(empty.MaxRcIterations, 0);
  EXPECT_EQ(empty.MoveFloor, 0.0);
  EXPECT_EQ(empty.SaveMemoryBandBudgetBytes, 0);
  EXPECT_EQ(ReadSessionText(SessionJsonWithOptions(R"("MemoryMode":0)")).Options->MemoryMode, MemoryMode::Fast);
  EXPECT_EQ(ReadSessionText(SessionJsonWithOptions(R"("MoveFloor":1)")).Options->MoveFloor, 1.0);

  const auto antiPins =
      ReadSessionText(SessionJsonWithOptions(R"("RowAntiPins":[{"A":3,"B":null},{"B":2}])")).Options->RowAntiPins;
  ASSERT_EQ(antiPins.size(), 2u);
  EXPECT_EQ((*antiPins)[0], AntiPin::WholeA(3));
  EXPECT_EQ((*antiPins)[1], AntiPin::WholeB(2));

  const auto pins = ReadSessionText(SessionJsonWithOptions(R"("ColumnPins":{"-1":4,"0012":7},"RowPins":null)")).Options;
  EXPECT_EQ(pins->ColumnPins->at(-1), 4);
  EXPECT_EQ(pins->ColumnPins->at(12), 7);
  EXPECT_TRUE(pins->RowPins.empty());

  // Rows and snapshots: absent keys read as null, zero or empty.
  const ComparisonRow row =
      ReadSessionText(SessionJsonWithRow(R"({"kind":"sheet","a":{"absent":"none"},"mark":{"aUncertain":false}})"))
          .Rows->at(0);
  EXPECT_EQ(row.kind, "sheet");
  EXPECT_EQ(row.path, "");
  EXPECT_FALSE(row.o);
  EXPECT_FALSE(row.b);
  EXPECT_FALSE(row.unreadable);
  EXPECT_FALSE(row.error);
  EXPECT_EQ(row.a->absent, "none");
  EXPECT_EQ(row.mark->aUncertain, false);
  EXPECT_EQ(ReadSessionText(SessionJsonWithRow(R"({"unreadable":["A",null]})")).Rows->at(0).unreadable,
            (std::vector<std::string>{"A", ""}));
  const SheetSnapshot sheet =
      ReadSessionText(SessionJsonWithSheet(R"({"nameA":"S","rows":{"countA":4,"surplusA":["1-2"]},"columns":null})"))
          .Sheets->at(0);
  EXPECT_EQ(sheet.nameA, "S");
  EXPECT_FALSE(sheet.nameB);
  EXPECT_EQ(sheet.state, "");
  EXPECT_FALSE(sheet.renamed);
  EXPECT_EQ(sheet.rows, (AxisAlignment{4, 0, 0, {}, {"1-2"}, {}}));
  EXPECT_EQ(sheet.columns, AxisAlignment{});
}

TEST(SessionFile, ReaderRefusesMalformedDocuments) {
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"no Id", R"({"Kind":"Workbook","Options":null})"},
      {"no Kind", R"({"Id":"3kq9","Options":null})"},
      {"no Options", R"({"Id":"3kq9","Kind":"Workbook"})"},
      {"Kind null", R"({"Id":"3kq9","Kind":null,"Options":null})"},
      {"unknown Kind", R"({"Id":"3kq9","Kind":"Sheet4","Options":null})"},
      {"Kind out of range", R"({"Id":"3kq9","Kind":8,"Options":null})"},
      {"Id a number", R"({"Id":12,"Kind":"Workbook","Options":null})"},
      {"Options a list", R"({"Id":"3kq9","Kind":"Workbook","Options":[]})"},
      {"a comment", R"({"Id":"3kq9",/* x */"Kind":"Workbook","Options":null})"},
      {"a trailing comma", R"({"Id":"3kq9","Kind":"Workbook","Options":null,})"},
      {"content after the value", MinimalSessionJson() + "{}"},
      {"a list at the top", "[]"},
      {"truncated", MinimalSessionJson().substr(0, 20)},
      {"empty", ""},
      {"NaN", MinimalSessionJson(R"(,"FormatVersion":NaN)")},
      {"version as text", MinimalSessionJson(R"(,"FormatVersion":"2")")},
      {"version with a fraction", MinimalSessionJson(R"(,"FormatVersion":2.0)")},
      {"version null", MinimalSessionJson(R"(,"FormatVersion":null)")},
      {"version out of range", MinimalSessionJson(R"(,"FormatVersion":2147483648)")},
      {"saved time null", MinimalSessionJson(R"(,"SavedAtUtc":null)")},
      {"saved time not a time", MinimalSessionJson(R"(,"SavedAtUtc":"soon")")},
      {"source time a number", MinimalSessionJson(R"(,"SrcAModifiedUtc":5)")},
      {"text a number", MinimalSessionJson(R"(,"SrcA":5)")},
      {"pairing element null", MinimalSessionJson(R"(,"Pairing":[null])")},
      {"pair side null", MinimalSessionJson(R"(,"Pairing":[{"A":null,"B":1}])")},
      {"output paths an object", MinimalSessionJson(R"(,"OutputPaths":{})")},
      {"output path a number", MinimalSessionJson(R"(,"OutputPaths":[1])")},
      {"rows an object", MinimalSessionJson(R"(,"Rows":{})")},
      {"memory mode by name", SessionJsonWithOptions(R"("MemoryMode":"Fast")")},
      {"memory mode unknown", SessionJsonWithOptions(R"("MemoryMode":2)")},
      {"switch null", SessionJsonWithOptions(R"("DetectMoves":null)")},
      {"number as text", SessionJsonWithOptions(R"("MoveFloor":"0.3")")},
      {"anti-pin without sides", SessionJsonWithOptions(R"("RowAntiPins":[{"A":null,"B":null}])")},
      {"anti-pin negative", SessionJsonWithOptions(R"("RowAntiPins":[{"A":-1}])")},
      {"anti-pin null", SessionJsonWithOptions(R"("RowAntiPins":[null])")},
      {"pin key not a number", SessionJsonWithOptions(R"("RowPins":{"x":1})")},
      {"pin key with a sign", SessionJsonWithOptions(R"("RowPins":{"+1":1})")},
      {"pin value a fraction", SessionJsonWithOptions(R"("RowPins":{"1":1.5})")},
      {"weight as text", SessionJsonWithOptions(R"("RowWeightFactorsA":{"1":"2"})")},
      {"weight negative", SessionJsonWithOptions(R"("RowWeightFactorsA":{"1":-2})")},
      {"sheet pins a list", SessionJsonWithOptions(R"("PerSheetPins":{"S":[]})")},
      {"row null", SessionJsonWithRow("null")},
      {"row truth as text", SessionJsonWithRow(R"({"a":{"unknown":"yes"}})")},
      {"row text a number", SessionJsonWithRow(R"({"kind":3})")},
      {"row side a list", SessionJsonWithRow(R"({"a":[]})")},
      {"unreadable a text", SessionJsonWithRow(R"({"unreadable":"A"})")},
      {"unreadable element a number", SessionJsonWithRow(R"({"unreadable":[1]})")},
      {"sheet null", SessionJsonWithSheet("null")},
      {"count null", SessionJsonWithSheet(R"({"rows":{"countA":null}})")},
      {"renamed as text", SessionJsonWithSheet(R"({"renamed":"true"})")},
      {"scores an object", SessionJsonWithSheet(R"({"rowScores":{}})")},
      {"container file a text", MinimalSessionJson(R"(,"Container":{"files":["a"]})")},
      {"folder node a list", MinimalSessionJson(R"(,"Container":{"subfolders":[{"node":[]}]})")},
      {"nesting too deep", MinimalSessionJson(R"(,"Deep":)" + std::string(600, '[') + std::string(600, ']'))},
  };
  for (const auto& c : cases) EXPECT_THROW(SessionFile::FromText(c.text), FormatException) << c.why;
}

TEST(SessionFile, NullDocumentGivesNoRecord) { EXPECT_FALSE(SessionFile::FromText("null")); }

TEST(SessionFile, LastOfRepeatedKeysWins) {
  const SessionRecord record =
      ReadSessionText(MinimalSessionJson(R"(,"Rows":[{"kind":"a"}],"Rows":[{"kind":"b"},{"kind":"c"}])"));
  ASSERT_EQ(record.Rows->size(), 2u);
  EXPECT_EQ(record.Rows->at(0).kind, "b");
  EXPECT_FALSE(ReadSessionText(MinimalSessionJson(R"(,"Rows":[{"kind":"a"}],"Rows":null)")).Rows);
}

TEST(SessionFile, OptionsThatCannotBeWrittenAreRefused) {
  SessionRecord record;
  record.Options = ComparisonOptions{};
  record.Options->MoveFloor = std::numeric_limits<double>::infinity();
  EXPECT_THROW(SessionFile::ToText(record), Ruvex::Core::Common::ArgumentException);
}
