// The payload encoding in golden texts: declared key order, absent members
// left out, shortest numbers, text unescaped beyond what JSON needs.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/Results/McpJsonContext.h"

namespace Ruvex::Mcp {
namespace {

using namespace Results;

// Encodes one hand-filled payload of each kind with McpJsonContext::ToJson and compares it with
// the full expected text, so a change in key order, number format or left-out members shows up at
// once. Most payloads are filled directly; rows go through RowView::From, which joins a stored row
// with its mark text. Across the cases an unset optional member disappears, while an empty list or
// map is still written.
TEST(McpJsonContext, HelpResultKeepsJapaneseAndEscapesOnlyWhatJsonNeeds) {
  EXPECT_EQ(McpJsonContext::ToJson(Tools::HelpResult{"2.0.0", "■見方\n\"売上\"\t\\"}),
            R"({"version":"2.0.0","help":"■見方\n\"売上\"\t\\"})");
}

TEST(McpJsonContext, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split after \xff because b is a hex digit and would otherwise be read as part
  // of the escape; the expected text is split for the same reason.
  EXPECT_EQ(McpJsonContext::ToJson(Tools::HelpResult{"v", std::string("a\xff"
                                                                      "b")}),
            "{\"version\":\"v\",\"help\":\"a\xEF\xBF\xBD"
            "b\"}");
}

TEST(McpJsonContext, NumbersInTheirShortestForm) {
  // Whole values lose their fraction, so 5.0 becomes 5. Exponents get a capital E, a sign and at
  // least two digits: 1e-5 becomes 1E-05.
  const TextMap<double> factors = {{"A", 5.0}, {"B", 0.7}, {"C", 3.0}, {"D", 1e-5}, {"E", 2.5e20}};
  EXPECT_EQ(McpJsonContext::ToJson(factors), R"({"A":5,"B":0.7,"C":3,"D":1E-05,"E":2.5E+20})");
  // A changed count of zero is written, whereas conflict and unreadable are unset here and vanish.
  EXPECT_EQ(McpJsonContext::ToJson(KindCount{.compared = 3, .changed = 0}), R"({"compared":3,"changed":0})");
  EXPECT_EQ(McpJsonContext::ToJson(KindCount{.changed = 2, .conflict = 1, .unreadable = 4}),
            R"({"changed":2,"conflict":1,"unreadable":4})");
}

TEST(McpJsonContext, RowsResultGolden) {
  UseCase::ComparisonRow row;
  row.kind = "sheet";
  row.path = "売上";
  row.a = UseCase::RowSide{.name = "売上"};
  row.b = UseCase::RowSide{.name = "売上 (2)", .unknown = true};
  row.mark = UseCase::StoredMark{.content = "same", .naming = "nameDiffers"};
  // scope is not set here, yet the text below has "scope":"rows", so it comes from the type
  // itself. The page is filled by hand, with 40 + 10 = 50 leaving nothing more to read.
  const RowsResult result{.comparisonId = "3kq9",
                          .filter = "changed",
                          .rows = {RowView::From(row, "{名前が違う}")},
                          .page = {.offset = 40, .limit = 20, .returned = 10, .total = 50, .hasMore = false}};
  // The second piece needs the delimiter j because the sheet name ends in )" and would close a
  // plain raw string early.
  EXPECT_EQ(McpJsonContext::ToJson(result),
            R"({"comparisonId":"3kq9","scope":"rows","filter":"changed","rows":[{"kind":"sheet","path":"売上",)"
            R"j("a":{"name":"売上"},"b":{"name":"売上 (2)","unknown":true},)j"
            R"("mark":{"content":"same","naming":"nameDiffers"},"markText":"{名前が違う}"}],)"
            R"("page":{"offset":40,"limit":20,"returned":10,"total":50,"hasMore":false}})");
}

TEST(McpJsonContext, ThreeWayRowCarriesItsOriginSideAndError) {
  UseCase::ComparisonRow row;
  row.kind = "book";
  row.path = "sub/a.xlsx";
  row.o = UseCase::RowSide{.name = "a.xlsx"};
  // A side that could not be read still appears, with the reason under absent in place of a name.
  row.a = UseCase::RowSide{.absent = "bookUnreadable"};
  row.b = UseCase::RowSide{.name = "a.xlsx"};
  // Without content the mark takes the three-way form, so conflict is written although only the
  // doubt about A was set.
  row.mark = UseCase::StoredMark{.aUncertain = true};
  row.unreadable = std::vector<std::string>{"A"};
  row.error = "壊れています";
  EXPECT_EQ(McpJsonContext::ToJson(RowView::From(row, "?")),
            R"({"kind":"book","path":"sub/a.xlsx","o":{"name":"a.xlsx"},"a":{"absent":"bookUnreadable"},)"
            R"("b":{"name":"a.xlsx"},"mark":{"conflict":false,"uncertain":true},"markText":"?",)"
            R"("unreadable":["A"],"error":"壊れています"})");
  row.mark.reset();
  // A mark is a precondition of the view: a row without one throws instead of getting an empty
  // mark.
  EXPECT_THROW(RowView::From(row, ""), std::invalid_argument);
}

TEST(McpJsonContext, AlignmentScoresAndMatchedGolden) {
  // surplusA is empty on purpose, to show that it is written as [] and not left out.
  const UseCase::AxisAlignment rows{
      .countA = 10, .countB = 11, .matched = 8, .movedAtoB = {{"5", "9"}}, .surplusA = {}, .surplusB = {"3-4"}};
  // An axis left at its defaults is written in full with zeros and empty lists, while nameA, which
  // is unset, is missing.
  EXPECT_EQ(McpJsonContext::ToJson(
                AlignmentResult{.comparisonId = "x", .nameB = "B", .state = "changed", .rows = rows, .columns = {}}),
            R"({"comparisonId":"x","nameB":"B","state":"changed",)"
            R"("rows":{"countA":10,"countB":11,"matched":8,"movedAtoB":[{"a":"5","b":"9"}],"surplusA":[],)"
            R"("surplusB":["3-4"]},"columns":{"countA":0,"countB":0,"matched":0,"movedAtoB":[],"surplusA":[],)"
            R"("surplusB":[]}})");

  // Only the rows are filled; the column scores and the column page still appear with zeros.
  const ScoresResult scores{.comparisonId = "x",
                            .scores = {.matchedRows = 2, .weakestRows = {{"3", "4", 1, 2}}},
                            .page = {.rows = {.limit = 1, .returned = 1, .total = 2, .hasMore = true}},
                            .warning = "注意"};
  EXPECT_EQ(McpJsonContext::ToJson(scores),
            R"({"comparisonId":"x","scores":{"matchedRows":2,"matchedColumns":0,)"
            R"("weakestRows":[{"a":"3","b":"4","agree":1,"diff":2}],"weakestColumns":[]},)"
            R"("page":{"rows":{"offset":0,"limit":1,"returned":1,"total":2,"hasMore":true},)"
            R"("columns":{"offset":0,"limit":0,"returned":0,"total":0,"hasMore":false}},"warning":"注意"})");

  // Here an axis is optional, unlike in the alignment above: rows was not set, so the text has
  // columns only.
  const MatchedResult matched{.comparisonId = "x", .nameA = "S", .columns = MatchedAxis{{{"C", "D"}}, {"E"}}};
  EXPECT_EQ(McpJsonContext::ToJson(matched),
            R"({"comparisonId":"x","nameA":"S","columns":{"resolved":[{"a":"C","b":"D"}],"unmatched":["E"]}})");
}

TEST(McpJsonContext, ReadCellsGolden) {
  // The second row has no cells and still writes "cells":{}, whereas links and unknown appear only
  // in the row that sets them.
  const ReadCellsResult result{
      .comparisonId = "x",
      .side = "A",
      .sheet = "売上",
      .ranges = {"A1:B2"},
      .rows = {{.row = 1, .cells = {{"A", "1"}, {"B", "名前"}}, .links = TextMap<std::string>{{"B", "http://e"}}},
               {.row = 2, .cells = {}, .unknown = std::vector<std::string>{"A"}}},
      .truncated = false};
  EXPECT_EQ(McpJsonContext::ToJson(result),
            R"({"comparisonId":"x","side":"A","sheet":"売上","ranges":["A1:B2"],"rows":[)"
            R"({"row":1,"cells":{"A":"1","B":"名前"},"links":{"B":"http://e"}},)"
            R"({"row":2,"cells":{},"unknown":["A"]}],"truncated":false})");
}

TEST(McpJsonContext, TwoWayIdsLeaveOutAbsentHalves) {
  EXPECT_EQ(McpJsonContext::ToJson(UseCase::TwoWayIds{"x-oa", std::nullopt}), R"({"oa":"x-oa"})");
}

}  // namespace
}  // namespace Ruvex::Mcp
