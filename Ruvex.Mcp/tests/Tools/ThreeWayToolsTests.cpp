// The three-way tools on real workbooks and folders: the payloads (conflicts
// and their cap, the note's pieces, the two halves), the sessions and records
// they leave, and what the detail tools make of a three-way comparison.

#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Results/ThreeWayResultBuilder.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp::Tools {
namespace {

namespace fs = std::filesystem;
using Testing::RefusalOf;
using UseCase::ComparisonKind;

// Joins a relative name onto RUVEX_FIXTURES_DIR, which the build has to define. The same strings
// go into a comparison and are later compared with the session's SrcA and SrcB, so a session must
// keep its paths exactly as they were given.
std::string Fixture(const std::string& relative) { return (fs::path(RUVEX_FIXTURES_DIR) / relative).string(); }

class ThreeWayToolsTest : public ::testing::Test {
 protected:
  // The session folder lies inside the temporary folder. A second SessionRepository built on the
  // same path finds what the first one saved, which is how a restart is imitated below.
  std::string Root() const { return (fs::path(temp_.Path()) / "work").string(); }

  Results::ThreeWayCompareResult Workbooks() {
    return ThreeWayTools::Compare(store_,
                                  {.Kind = ComparisonKind::Workbook3,
                                   .PathO = Fixture("threeway/o.xlsx"),
                                   .PathA = Fixture("threeway/a.xlsx"),
                                   .PathB = Fixture("threeway/b.xlsx")},
                                  std::nullopt, std::nullopt, std::nullopt);
  }

  // Must stay declared before store_: members are initialised in declaration order, and store_'s
  // initialiser calls Root(), which reads temp_.Path(). Destruction runs in reverse, so the store
  // is gone before its folder.
  Testing::TempFolder temp_;
  Sessions::SessionStore store_{UseCase::SessionRepository(Root())};
};

// Runs the comparison once through store_, then does most of the later reading through a second
// store on the same folder, so the detail tools are exercised on saved records rather than on
// sessions still in memory.
TEST_F(ThreeWayToolsTest, AWorkbookRunListsTheFirstFiftyConflictsAndRegistersItsHalves) {
  const auto result = Workbooks();
  EXPECT_EQ(result.kind, "workbook3");
  EXPECT_TRUE(result.hasDiff);
  EXPECT_TRUE(result.hasConflict);
  // The cap itself: the fixture has more conflict rows than this, as the page total further down
  // confirms.
  ASSERT_EQ(result.conflicts.size(), 50u);
  EXPECT_EQ(result.conflictsTruncated, true);
  EXPECT_EQ(result.outputPaths.size(), 3u);
  // Fatal on failure, because the next checks dereference the optional.
  ASSERT_TRUE(result.twoWay);
  // The ID of a half is the three-way ID plus a fixed suffix, so "bcdf" has the halves "bcdf-oa"
  // and "bcdf-ob".
  const std::string oa = result.comparisonId + "-oa", ob = result.comparisonId + "-ob";
  EXPECT_EQ(result.twoWay->oa, oa);
  EXPECT_EQ(result.twoWay->ob, ob);
  const std::string& note = result.note;
  // The offset named in the note equals the number of rows already listed. Rows 0 to 49 are in the
  // payload, so the next page starts at 50 with no gap or repeat.
  EXPECT_NE(note.find("続きは get_details(comparisonId, filter:\"conflict\", offset:50) で読めます。"),
            std::string::npos);
  EXPECT_NE(note.find("行だけを conflicts に載せました。"), std::string::npos);
  EXPECT_NE(note.find("O⇔A の比較 " + oa + "・O⇔B の比較 " + ob + " に対して 2-way の道具で行えます。"),
            std::string::npos);
  // The fork wording belongs to a run made from an earlier comparison; this one has no parent.
  EXPECT_EQ(note.find("フォーク"), std::string::npos);
  const std::string json = McpJsonContext::ToJson(result);
  // Searched in the raw text instead of a parsed object, so the order of the keys and the compact
  // spacing are checked too.
  EXPECT_NE(json.find(R"("conflictsTruncated":true,"diffText":)"), std::string::npos);
  EXPECT_NE(json.find(R"("twoWay":{"oa":")"), std::string::npos);

  // The halves are two-way sessions with O as their A side, saved beside the record.
  const auto half = store_.Get(oa);
  EXPECT_EQ(half->Kind, ComparisonKind::Workbook);
  EXPECT_EQ(half->SrcA, Fixture("threeway/o.xlsx"));
  EXPECT_EQ(half->SrcB, Fixture("threeway/a.xlsx"));
  // This store took no part in the run, so whatever it returns for these IDs has to come from the
  // folder under Root().
  Sessions::SessionStore restarted{UseCase::SessionRepository(Root())};
  const auto loaded = restarted.Get(ob);
  EXPECT_EQ(loaded->Kind, ComparisonKind::Workbook);
  // A half has no result folder of its own, which fits the refusal of open_in_excel at the end of
  // this test.
  EXPECT_TRUE(loaded->ResultDir.empty());
  EXPECT_EQ(restarted.Get(result.comparisonId)->Kind, ComparisonKind::Workbook3);

  // The two-way scopes work on a half and are refused on the three-way comparison.
  const Json alignment =
      Json::parse(SessionTools::GetDetails(restarted, {.ComparisonId = oa, .Scope = "alignment", .Target = "Data"}));
  EXPECT_EQ(alignment["nameA"], "Data");
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::GetDetails(restarted,
                                       {.ComparisonId = result.comparisonId, .Scope = "scores", .Target = "Data"});
            }),
            "scope 'scores' は 2-way の比較だけです。行・列の対応は O⇔A の比較 " + oa + "・O⇔B の比較 " + ob +
                "（twoWay）に対して掘ってください。");
  // The rest of the conflicts page on.
  const Json rest = Json::parse(
      SessionTools::GetDetails(restarted, {.ComparisonId = result.comparisonId, .Filter = "conflict", .Offset = 50}));
  // The total counts every conflict row, not just those left after the offset: the page starts at
  // 50, yet the next check finds the same number in the note as the overall count.
  EXPECT_GT(rest["page"]["total"].get<int>(), 50);
  EXPECT_NE(note.find("競合は全部で " + std::to_string(rest["page"]["total"].get<int>()) + " 行あり、最初の 50 行"),
            std::string::npos);

  // read_cells reads side O, A or B of a three-way comparison.
  const auto cells = SessionTools::ReadCells(
      restarted,
      {.ComparisonId = result.comparisonId, .Side = "o", .Ranges = std::vector<std::string>{"A1"}, .Target = "S07"});
  // The side was passed as a lower-case "o", so the letter is matched without regard to case. "C"
  // below is refused because it names no side, not because of its spelling.
  EXPECT_EQ(McpJsonContext::ToJson(cells.rows), R"([{"row":1,"cells":{"A":"base"}}])");
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(restarted, {.ComparisonId = result.comparisonId,
                                                  .Side = "C",
                                                  .Ranges = std::vector<std::string>{"A1"},
                                                  .Target = "S07"});
            }),
            "side 'C' が不正です（\"O\"・\"A\"・\"B\" のどれか）。");
  // A workbook comparison covers many sheets, so a range without a target is ambiguous and is
  // refused, not read from some default sheet.
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(
                  restarted,
                  {.ComparisonId = result.comparisonId, .Side = "A", .Ranges = std::vector<std::string>{"A1"}});
            }),
            "ブックの 3-way では target（シート名・O・A・B どの側の名前でも可）を指定してください。");
  // Only the start of the message is compared, since the list of candidate sheets goes on after
  // S01. rfind with position 0 can match only at the very beginning, so a result of 0 means
  // "starts with".
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(restarted, {.ComparisonId = result.comparisonId,
                                                  .Side = "A",
                                                  .Ranges = std::vector<std::string>{"A1"},
                                                  .Target = "S99"});
            }).rfind("シート 'S99' が見つかりません。候補: Data, S01, ", 0),
            0u);

  // open_in_excel is for the three-way comparison, not its halves.
  EXPECT_EQ(RefusalOf([&] { SessionTools::OpenInExcel(restarted, oa, [](const std::string&) {}); }),
            "comparisonId '" + oa + "' は 3-way の比較 '" + result.comparisonId +
                "' の中の O⇔A の比較で、着色ブックと比較結果レポートはありません。開くには '" + result.comparisonId +
                "' を指定してください。");
}

TEST_F(ThreeWayToolsTest, ASheetRunHasSheetHalvesCarryingTheOriginSheet) {
  const auto result = ThreeWayTools::Compare(store_,
                                             {.Kind = ComparisonKind::Sheet3,
                                              .PathO = Fixture("threeway/o.xlsx"),
                                              .PathA = Fixture("threeway/a.xlsx"),
                                              .PathB = Fixture("threeway/b.xlsx"),
                                              .SheetO = "Data",
                                              .SheetA = "Data",
                                              .SheetB = "Data"},
                                             std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(result.kind, "sheet3");
  EXPECT_TRUE(result.hasDiff);
  // Both sides edited the one sheet: a conflict of the sheet, below the cap.
  EXPECT_TRUE(result.hasConflict);
  // Fatal on failure, because the next line indexes the first element.
  ASSERT_EQ(result.conflicts.size(), 1u);
  EXPECT_EQ(result.conflicts[0].markText, "{AB変更 (競合)}");
  // Below the cap the flag is left unset, not set to false, and the JSON check further down shows
  // that the key is then missing altogether.
  EXPECT_EQ(result.conflictsTruncated, std::nullopt);
  EXPECT_EQ(result.note.find("競合は全部で"), std::string::npos);
  // O takes the A side in both halves, so SheetA of the O⇔B half is the sheet given as SheetO.
  const auto half = store_.Get(result.comparisonId + "-ob");
  EXPECT_EQ(half->Kind, ComparisonKind::Sheet);
  EXPECT_EQ(half->SheetA, "Data");
  EXPECT_FALSE(Json::parse(McpJsonContext::ToJson(result)).contains("conflictsTruncated"));
  // A pin on a three-way comparison is refused with the halves' IDs; settings alone re-run it.
  const Json pins = Json::parse(R"({"Data":{"rowPins":[]}})");
  // The pin list for "Data" is empty and the call is still refused: handing over pins at all is
  // enough, whatever they contain.
  EXPECT_EQ(
      RefusalOf([&] { SessionTools::Adjust(store_, {.ComparisonId = result.comparisonId, .SheetPins = &pins}); }),
      "3-way の比較では重み・ピンを指定できません（settings だけを変更できます）。行・列の対応を直したいときは、O⇔A "
      "の比較 " +
          result.comparisonId + "-oa・O⇔B の比較 " + result.comparisonId + "-ob に対して adjust を使ってください。");
  // With neither pins nor settings there is nothing to change, so the call is refused instead of
  // producing an identical copy.
  EXPECT_EQ(RefusalOf([&] { SessionTools::Adjust(store_, {.ComparisonId = result.comparisonId}); }),
            "変更する条件（settings）を指定してください。");
  // Adjust takes its JSON arguments by pointer, so they are named locals that outlive the call.
  const Json settings = Json::parse(R"({"detectMoves":false})");
  const Json rerun =
      Json::parse(SessionTools::Adjust(store_, {.ComparisonId = result.comparisonId, .Settings = &settings}));
  EXPECT_EQ(rerun["kind"], "sheet3");
  // The re-run gets its own ID and names the comparison it came from. The note must open with the
  // new ID followed by the old one, so swapping them would fail here.
  EXPECT_EQ(rerun["note"].get<std::string>().rfind("これは新しい比較 " + rerun["comparisonId"].get<std::string>() +
                                                       "（" + result.comparisonId + " からフォーク）。",
                                                   0),
            0u);
}

TEST_F(ThreeWayToolsTest, FolderRunsKeepTheirKindAndNoHalves) {
  // Filled by Run through its last argument. The recursive run below leaves that argument out, so
  // a caller who doesn't need the tree may skip it.
  ThreeWayFolderTools::TreePtr tree;
  const auto folder = ThreeWayFolderTools::Run(store_,
                                               {.Kind = ComparisonKind::Folder3,
                                                .PathO = Fixture("folders3/O"),
                                                .PathA = Fixture("folders3/A"),
                                                .PathB = Fixture("folders3/B")},
                                               &tree);
  ASSERT_TRUE(tree);
  EXPECT_EQ(folder.kind, "folder3");
  EXPECT_TRUE(folder.hasConflict);
  EXPECT_EQ(folder.outputPaths.size(), 3u);
  // The key is absent, not null, because a folder run registers no halves.
  EXPECT_FALSE(Json::parse(McpJsonContext::ToJson(folder)).contains("twoWay"));
  EXPECT_NE(folder.note.find("返った twoWay の比較ID で行えます。"), std::string::npos);
  EXPECT_EQ(store_.Get(folder.comparisonId)->Kind, ComparisonKind::Folder3);
  // The would-be ID of a half is unknown to the store. Only a fragment of the refusal is looked
  // for.
  EXPECT_NE(RefusalOf([&] { store_.Get(folder.comparisonId + "-oa"); }).find("は見つかりません"), std::string::npos);
  // In a folder comparison the target is the book's path, a slash and the sheet name. The range
  // "2" is a bare row number and returns the whole row, here cells A and B, whereas "A2" further
  // down returns the single cell.
  const auto top = SessionTools::ReadCells(store_, {.ComparisonId = folder.comparisonId,
                                                    .Side = "A",
                                                    .Ranges = std::vector<std::string>{"2"},
                                                    .Target = "Book.xlsx/Data"});
  EXPECT_EQ(McpJsonContext::ToJson(top.rows), R"([{"row":2,"cells":{"A":"apple","B":"11"}}])");
  // The only candidate offered is Book.xlsx. The same folders also hold sub/Inner.xlsx, which the
  // recursive run below can read, so a Folder3 comparison stays at the top level.
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(store_, {.ComparisonId = folder.comparisonId,
                                               .Side = "A",
                                               .Ranges = std::vector<std::string>{"2"},
                                               .Target = "Nope.xlsx/Data"});
            }),
            "target 'Nope.xlsx/Data' のブックが見つかりません（\"<ブックの行の path>/<シート名>\" "
            "で指定してください）。候補: "
            "Book.xlsx");

  const auto recursive = ThreeWayFolderTools::Run(store_, {.Kind = ComparisonKind::Tree3,
                                                           .PathO = Fixture("folders3/O"),
                                                           .PathA = Fixture("folders3/A"),
                                                           .PathB = Fixture("folders3/B")});
  EXPECT_EQ(recursive.kind, "tree3");
  // A book below a subfolder is read on its side.
  const auto cells = SessionTools::ReadCells(store_, {.ComparisonId = recursive.comparisonId,
                                                      .Side = "B",
                                                      .Ranges = std::vector<std::string>{"5"},
                                                      .Target = "sub/Inner.xlsx/Data"});
  EXPECT_EQ(McpJsonContext::ToJson(cells.rows), R"([{"row":5,"cells":{"A":"fig","B":"40"}}])");
  const auto topOfTree = SessionTools::ReadCells(store_, {.ComparisonId = recursive.comparisonId,
                                                          .Side = "O",
                                                          .Ranges = std::vector<std::string>{"A2"},
                                                          .Target = "Book.xlsx/Data"});
  EXPECT_EQ(McpJsonContext::ToJson(topOfTree.rows), R"([{"row":2,"cells":{"A":"apple"}}])");
  // The target names a book but no sheet. The refusal builds its example from that very path and
  // lists the sheets of the book, so the caller can correct the target at once.
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(store_, {.ComparisonId = recursive.comparisonId,
                                               .Side = "B",
                                               .Ranges = std::vector<std::string>{"5"},
                                               .Target = "sub/Inner.xlsx"});
            }),
            "シート名まで指定してください（例 \"sub/Inner.xlsx/Sheet1\"）。候補: Data");
  const Json weights = Json::parse(R"({"Data":{"columnWeights":{"A":2}}})");
  const Json settings = Json::parse(R"({"detectMoves":false})");
  // Valid settings don't rescue the call: weights beside them refuse it as a whole, and the
  // settings are not applied alone. The advice differs from the sheet case because there are no
  // halves to point to; a workbook run has to create them first.
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::Adjust(
                  store_, {.ComparisonId = folder.comparisonId, .Settings = &settings, .SheetWeights = &weights});
            }),
            "フォルダの 3-way の比較では重み・ピンを指定できません（settings "
            "だけを変更できます）。行・列の対応を直したいときは、そのブックの 3 つのパスで compare_workbooks_3way "
            "を実行し、返った twoWay の比較ID に対して adjust を使ってください。");
}

// Calls the note builder directly on a hand-made session, with no store or files, so each piece
// can be switched on and off through the session's fields and the arguments.
TEST(ThreeWayResultBuilder, TheNoteIsFivePiecesInOrder) {
  Sessions::ComparisonSession session;
  session.Id = "bcdf";
  session.ParentId = "ghjk";
  session.TwoWay = UseCase::TwoWayIds{"bcdf-oa", "bcdf-ob"};
  // 51 is the smallest total above the cap of 50. With ParentId set, the fork sentence comes first
  // and the count follows it directly.
  const std::string note = Results::ThreeWayResultBuilder::Note(session, 51, true, false, false);
  EXPECT_EQ(
      note.rfind("これは新しい比較 bcdf（ghjk からフォーク）。前の比較 ghjk はそのまま残っています。競合は全部で 51 "
                 "行あり、最初の 50 行だけを conflicts に載せました。",
                 0),
      0u);
  // No conflict rows, but the last argument is true: the note has to explain why an empty list and
  // a reported conflict go together.
  const std::string empty = Results::ThreeWayResultBuilder::Note(session, 0, false, false, true);
  EXPECT_NE(empty.find("conflicts は空ですが hasConflict は true です。"), std::string::npos);
  // Without the IDs of the halves there is nothing to point the two-way tools at, so that piece
  // drops out.
  session.TwoWay.reset();
  EXPECT_EQ(Results::ThreeWayResultBuilder::Note(session, 0, false, false, false).find("2-way の道具"),
            std::string::npos);
}

}  // namespace
}  // namespace Ruvex::Mcp::Tools
