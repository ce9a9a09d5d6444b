// get_details, read_cells, adjust, open_in_excel and delete_result_folders on
// real comparisons of small fixture workbooks, copied into a folder of the
// test's own so that a source can be saved again or deleted.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.Mcp/McpJsonContext.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/Tools/ComparisonTools.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp::Tools {
namespace {

namespace fs = std::filesystem;
using Testing::RefusalOf;
using UseCase::ComparisonKind;

// Gives each test its own sources, result folder and settings, all below one temporary folder, so
// a test may change or delete them without touching the fixtures or another test.
class SessionToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file the runs and open_in_excel read is the test's own.
    const char* config = ::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. An unset variable is
    // kept as nullopt, apart from one set to an empty text, so TearDown can restore either state.
    savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (fs::path(temp_.Path()) / "config").c_str(), 1);
    // The tests below change write times and remove sources, so they work on a copy and leave the
    // fixture folder as it is.
    fs::copy(RUVEX_FIXTURES_DIR, Sources(), fs::copy_options::recursive);
  }
  // The variable belongs to the whole process, so it has to be put back or later tests would read
  // their settings from a folder that is gone.
  void TearDown() override {
    if (savedConfig_)
      ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }

  std::string Sources() const { return (fs::path(temp_.Path()) / "sources").string(); }
  std::string Source(const std::string& relative) const { return (fs::path(Sources()) / relative).string(); }
  // Lies beside the sources, not above them, so deleting the results leaves the sources alone.
  // Another store opened on this same root finds the comparisons this one recorded.
  std::string Root() const { return (fs::path(temp_.Path()) / "work").string(); }

  // Replaces the settings file below the redirected XDG_CONFIG_HOME. The temporary stream closes
  // at the end of its statement, so the file is complete before the next call reads it.
  void ArrangeSideBySide(bool on) {
    const fs::path folder = fs::path(temp_.Path()) / "config" / "app.ruvex.Ruvex";
    fs::create_directories(folder);
    std::ofstream(folder / "settings.json") << R"({"ArrangeSideBySide": )" << (on ? "true" : "false") << "}";
  }

  std::string CompareWorkbooks(const std::string& a, const std::string& b) {
    return ComparisonTools::Compare(store_, {.Kind = ComparisonKind::Workbook, .PathA = Source(a), .PathB = Source(b)})
        .comparisonId;
  }

  // Moves the write time an hour ahead, so it differs from the recorded one even where file times
  // are coarse. The content stays the same, which means that whatever reacts to this goes by the
  // time alone.
  static void Touch(const std::string& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(1));
  }

  Json Details(SessionTools::DetailsRequest request) { return Json::parse(SessionTools::GetDetails(store_, request)); }

  // Must stay above store_: the initialiser of store_ calls Root(), which reads this member.
  // Members are destroyed in reverse order, so the folder also outlives the store.
  Testing::TempFolder temp_;
  std::optional<std::string> savedConfig_;
  Sessions::SessionStore store_{UseCase::SessionRepository(Root())};
};

TEST_F(SessionToolsTest, GetDetailsReadsRowsAndEveryScopeOfAWorkbookComparison) {
  const std::string id = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  // Kinds are trimmed and may repeat: " cell , row ,cell" asks for the same as "cell,row".
  const Json rows = Details({.ComparisonId = id, .Target = "Data", .Kinds = " cell , row ,cell"});
  EXPECT_EQ(rows["scope"], "rows");
  // Fatal, because the loop below would check nothing if there were no rows.
  ASSERT_FALSE(rows["rows"].empty());
  for (const auto& row : rows["rows"]) EXPECT_TRUE(row["kind"] == "cell" || row["kind"] == "row") << row.dump();
  EXPECT_FALSE(rows.contains("warning"));

  const Json alignment = Details({.ComparisonId = id, .Scope = "alignment", .Target = "Data"});
  EXPECT_EQ(alignment["nameA"], "Data");
  EXPECT_EQ(alignment["rows"]["countB"], 5);
  const Json scores = Details({.ComparisonId = id, .Scope = "scores", .Target = "Data", .Offset = 0, .Limit = 1});
  EXPECT_EQ(scores["page"]["rows"]["limit"], 1);
  // Row 2 has a partner and is listed as resolved, with its B row as text. Row 100 has none and is
  // reported as unmatched instead of refused. Without cols the answer carries no columns part.
  const Json matched = Details({.ComparisonId = id, .Scope = "matched", .Target = "Data", .Rows = "2,100"});
  EXPECT_EQ(matched["rows"]["resolved"][0]["b"], "2");
  EXPECT_EQ(matched["rows"]["unmatched"][0], "100");
  EXPECT_FALSE(matched.contains("columns"));

  // These refusals need a comparison that exists. Kinds are matched with their case, so "Cell" is
  // unknown although "cell" is fine. A kinds text of blanks and commas is refused, whereas one of
  // blanks alone counts as not passed.
  const std::pair<SessionTools::DetailsRequest, std::string> refusals[] = {
      {{.ComparisonId = id, .Kinds = "cell,Cell"},
       "kinds の 'Cell' "
       "は未知です（folder・book・sheet・row・column・cell・cellComment・objectText・chart・chartElement"
       "・name・macro・query・codeLine・styles）。"},
      {{.ComparisonId = id, .Kinds = " , ,"},
       "kinds ' , ,' に行の種類がありません（folder・book・sheet・row・column・cell・cellComment・objectText・chart・"
       "chartElement・name・macro・query・codeLine・styles）。"},
      {{.ComparisonId = id, .ExcludeCols = "1"}, "列記号 '1' が不正です（カンマ区切りで。例 \"C,E\"）。"},
      {{.ComparisonId = id, .Rows = "9-3"},
       "行範囲 '9-3' が不正です（1 以上の行番号で、小さい方から。例 \"150-200\"）。"},
      {{.ComparisonId = id, .Scope = "alignment"},
       "シート '' が見つかりません（scope 'alignment' は target にシート名を指定）。候補: Data, Same"},
      {{.ComparisonId = id, .Scope = "matched", .Target = "Data"},
       "matched には rows（行番号 例 \"5,100\"）か cols（列記号 例 \"C,E\"）を指定してください（同時指定も可）。"},
  };
  for (const auto& [request, message] : refusals)
    EXPECT_EQ(RefusalOf([&] { SessionTools::GetDetails(store_, request); }), message) << message;

  // Lower-case letters exclude the same columns as capitals.
  const Json lower = Details({.ComparisonId = id, .Target = "Data", .Kinds = "cell", .ExcludeCols = "b"});
  const Json upper = Details({.ComparisonId = id, .Target = "Data", .Kinds = "cell", .ExcludeCols = "B"});
  EXPECT_EQ(lower["rows"], upper["rows"]);
  EXPECT_LT(lower["page"]["total"].get<int>(), rows["page"]["total"].get<int>());

  // A source saved again: every scope warns and still answers from the stored result.
  Touch(Source("pair/b.xlsx"));
  // The time changed after the comparison, so the answer gains a warning, yet its rows must equal
  // those read before the change.
  const Json stale = Details({.ComparisonId = id, .Scope = "alignment", .Target = "Data"});
  EXPECT_EQ(
      stale["warning"],
      "元ファイルが比較後に更新されています。この詳細は比較時点の結果で、現在のファイルの内容とは違う場合があります。"
      "現在の内容で比較し直すには compare_* をやり直すか adjust を実行してください。");
  EXPECT_EQ(stale["rows"], alignment["rows"]);
}

TEST_F(SessionToolsTest, GetDetailsWalksFolderTargetsToASheet) {
  const std::string id =
      ComparisonTools::Compare(
          store_, {.Kind = ComparisonKind::Tree, .PathA = Source("folders/A"), .PathB = Source("folders/B")})
          .comparisonId;
  const Json found = Details({.ComparisonId = id, .Scope = "alignment", .Target = "sub/Inner.xlsx/Data"});
  EXPECT_EQ(found["nameB"], "Data");
  // One message covers a target that stops at a folder, one that stops at a file and one that goes
  // on past the sheet.
  const std::string deeper = "scope 'scores' は target にシートまで（例 \"sub/book.xlsx/Sheet1\"）を指定してください。";
  // An unknown step is refused with what exists at that level: files and subfolders for a first
  // step, sheet names inside a found file.
  const std::pair<std::string, std::string> refusals[] = {
      {"sub/Inner.xlsx", deeper},
      {"sub/Inner.xlsx/Data/x", deeper},
      {"sub", deeper},
      {"nope/Data", "'nope' が見つかりません。候補（ファイル/サブフォルダ）: Book.xlsx, Same.xlsx, sub"},
      {"Book.xlsx/Nope", "シート 'Nope' が見つかりません。候補: Data, Same"},
  };
  for (const auto& [target, message] : refusals)
    EXPECT_EQ(
        RefusalOf([&] { SessionTools::GetDetails(store_, {.ComparisonId = id, .Scope = "scores", .Target = target}); }),
        message)
        << target;
}

TEST_F(SessionToolsTest, ReadCellsReadsTheCurrentCellsOfASide) {
  const std::string id = CompareWorkbooks("cells/a.xlsx", "cells/b.xlsx");
  using Request = SessionTools::ReadCellsRequest;
  const auto read = [&](Request request) { return SessionTools::ReadCells(store_, request); };

  // The side is trimmed and taken in either case, so " b" means "B". The ranges overlap: "c3" lies
  // inside "B2:D3", yet row 3 must come once, which leaves the rows 2, 3 and 5.
  const auto some = read(
      {.ComparisonId = id, .Side = " b", .Ranges = std::vector<std::string>{"B2:D3", "c3", "E5"}, .Target = "Grid"});
  EXPECT_EQ(some.side, "B");
  EXPECT_EQ(some.sheet, "Grid");
  ASSERT_EQ(some.rows.size(), 3u);
  EXPECT_EQ(some.rows[0].row, 2);
  // Compared as JSON text, which also pins the order of the keys and the absence of a comments
  // part on a row that has none. Column D appears under "unknown" and not among the cells.
  EXPECT_EQ(McpJsonContext::ToJson(some.rows[0]),
            R"({"row":2,"cells":{"B":"202","C":"203"},"links":{"B":"https://example.com/b2"},"hints":{"B":"the tip"},)"
            R"("unknown":["D"]})");
  // value_or turns missing comments into an empty map, so that case fails as a plain mismatch and
  // does not read an empty optional.
  EXPECT_EQ(McpJsonContext::ToJson(some.rows[1].comments.value_or(Results::TextMap<std::string>{})),
            R"({"C":"a note"})");
  EXPECT_EQ(McpJsonContext::ToJson(some.rows[2].cells), R"({"E":"changed"})");
  EXPECT_FALSE(some.truncated);
  EXPECT_EQ(some.note, std::nullopt);

  // A cell with only a comment; a range with nothing in it.
  const auto comment =
      read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"40"}, .Target = "Grid"});
  EXPECT_EQ(McpJsonContext::ToJson(comment.rows), R"([{"row":40,"cells":{},"comments":{"V":"only a comment"}}])");
  const auto none =
      read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"Z1:Z9"}, .Target = "Grid"});
  EXPECT_EQ(none.note, "指定範囲に値のあるセルはありません。");

  // 25 rows of 20 cells are exactly the cap; one more row goes over it.
  const auto cap =
      read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"5-29"}, .Target = "Grid"});
  EXPECT_FALSE(cap.truncated);
  EXPECT_EQ(cap.note, std::nullopt);
  // A4 is the cell that passes the cap. It is named last but still comes first in the answer,
  // because rows are put in sheet order whatever the order of the ranges.
  const auto over =
      read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"5-29", "A4"}, .Target = "Grid"});
  EXPECT_TRUE(over.truncated);
  EXPECT_EQ(over.rows.front().row, 4);
  EXPECT_EQ(over.note, "セル数が上限 500 を超えたため打ち切りました。ranges を狭めてください。");

  // A two-way comparison has no side "O". A workbook comparison needs a target even when it has
  // few sheets, and one bad range refuses the call although the range before it is fine.
  const std::pair<Request, std::string> refusals[] = {
      {{.ComparisonId = id, .Side = "O", .Ranges = std::vector<std::string>{"A1"}, .Target = "Grid"},
       "side 'O' が不正です（\"A\" か \"B\"）。"},
      {{.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"A1"}},
       "ブック比較では target（シート名・A/B どちら側の名前でも可）を指定してください。"},
      {{.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"A1"}, .Target = "Nope"},
       "シート 'Nope' が見つかりません。候補: Grid"},
      {{.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"A1", "A1:"}, .Target = "Grid"},
       "range 'A1:' が不正です（例: \"A140:I160\" / \"B5\" / \"140-160\" / \"150\" / \"C\" / \"C-F\"）。"},
  };
  for (const auto& [request, message] : refusals)
    EXPECT_EQ(RefusalOf([&] { SessionTools::ReadCells(store_, request); }), message) << message;

  // The workbook saved again: the note says so, the values are the current ones.
  Touch(Source("cells/a.xlsx"));
  // Z1 is empty on purpose: two notes apply at once, and they are joined by a space with the one
  // about the changed file first.
  const auto changed =
      read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"Z1"}, .Target = "Grid"});
  EXPECT_EQ(
      changed.note,
      "このファイルは比較の後に更新されています。返した値は今のファイルの内容で、比較結果（get_details）とは違う場合が"
      "あります。 指定範囲に値のあるセルはありません。");
  // Cells are read from the source itself and not from the stored result, so a source that is gone
  // ends in a refusal.
  fs::remove(Source("cells/a.xlsx"));
  EXPECT_EQ(RefusalOf([&] {
              read({.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"A1"}, .Target = "Grid"});
            }),
            "元ファイルが見つかりません: '" + Source("cells/a.xlsx") +
                "'。比較の後に移動または削除された可能性があります。compare_* をやり直してください。");
}

TEST_F(SessionToolsTest, ReadCellsFindsFolderTargetsOnTheirSide) {
  const std::string id =
      ComparisonTools::Compare(
          store_, {.Kind = ComparisonKind::Tree, .PathA = Source("folders/A"), .PathB = Source("folders/B")})
          .comparisonId;
  // A range of one row leaves its columns open, so row 5 comes back with the cells it has, read
  // from the B side of the nested workbook.
  const auto inner = SessionTools::ReadCells(
      store_,
      {.ComparisonId = id, .Side = "B", .Ranges = std::vector<std::string>{"5"}, .Target = "sub/Inner.xlsx/Data"});
  EXPECT_EQ(McpJsonContext::ToJson(inner.rows), R"([{"row":5,"cells":{"A":"fig","B":"40"}}])");
  // Unlike get_details, a target that is too short is answered with what can follow: the sheets of
  // the file or the content of the folder. One that goes on past the sheet gets a message of its
  // own.
  const std::pair<std::string, std::string> refusals[] = {
      {"sub/Inner.xlsx", "シート名まで指定してください（例 \"Inner.xlsx/Sheet1\"）。候補: Data"},
      {"sub/Inner.xlsx/Data/x", "パス 'sub/Inner.xlsx/Data/x' が深すぎます（ファイルの先はシート名のみ）。"},
      {"sub", "target はシートまで指定してください（例 \"book.xlsx/Sheet1\"）。ここにあるもの: Inner.xlsx"},
      {"x.xlsx/Data", "'x.xlsx' が見つかりません。候補（ファイル/サブフォルダ）: Book.xlsx, Same.xlsx, sub"},
      {"Book.xlsx/Nope", "シート 'Nope' が見つかりません。候補: Data, Same"},
  };
  for (const auto& [target, message] : refusals)
    EXPECT_EQ(RefusalOf([&] {
                SessionTools::ReadCells(
                    store_,
                    {.ComparisonId = id, .Side = "A", .Ranges = std::vector<std::string>{"A1"}, .Target = target});
              }),
              message)
        << target;
}

TEST_F(SessionToolsTest, AdjustMergesOverTheParentAndRefusesWhatWouldChangeNothing) {
  const std::string id = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  // A null argument becomes a null pointer in the request, which means not passed. The parsed
  // values are locals of this lambda, so the pointers to them stay valid for the whole call.
  const auto adjust = [&](const char* settings, const char* weights, const char* pins) {
    const Json s = settings ? Json::parse(settings) : Json(), w = weights ? Json::parse(weights) : Json(),
               p = pins ? Json::parse(pins) : Json();
    return SessionTools::Adjust(store_, {.ComparisonId = id,
                                         .Settings = settings ? &s : nullptr,
                                         .SheetWeights = weights ? &w : nullptr,
                                         .SheetPins = pins ? &p : nullptr});
  };
  // The setting detectMoves is already true for this comparison, so passing true again is no
  // change and is refused with the ID of the existing result. An unknown sheet is refused even
  // when the list given for it is empty.
  const std::pair<std::function<void()>, std::string> refusals[] = {
      {[&] { adjust(nullptr, nullptr, nullptr); },
       "変更する条件（settings / sheetWeights / sheetPins）を 1 つ以上指定してください。"},
      {[&] { adjust(R"({"detectMoves":true})", nullptr, nullptr); },
       "指定した条件は今の条件と同じで、元ファイルも比較の後に変わっていないため、比べ直していません（結果は比較ID '" +
           id + "' と同じです）。"},
      {[&] { adjust(nullptr, R"({"Nope":{"columnWeights":{"A":2}}})", nullptr); },
       "シート 'Nope' が見つかりません。候補: Data, Same"},
      {[&] { adjust(nullptr, nullptr, R"({"Nope":{"rowPins":[]}})"); },
       "シート 'Nope' が見つかりません。候補: Data, Same"},
  };
  for (const auto& [call, message] : refusals) EXPECT_EQ(RefusalOf(call), message) << message;

  // A pin applied forks a new comparison whose options carry it; the parent stays.
  const Json forked = Json::parse(adjust(nullptr, nullptr, R"({"Data":{"rowPins":[{"a":2,"b":2}]}})"));
  const std::string child = forked["comparisonId"];
  EXPECT_NE(child, id);
  EXPECT_EQ(forked["effectiveSettings"]["sheetPins"]["Data"]["rowPins"][0]["a"], 2);
  EXPECT_EQ(store_.Get(child)->ParentId, id);
  EXPECT_NO_THROW(SessionTools::GetDetails(store_, {.ComparisonId = id}));
  // The same pins again on the child change nothing; [] clears the axis.
  const auto childAdjust = [&](const char* pins) {
    // Kept in a named local because the request holds a pointer to it that must stay valid until
    // Adjust returns.
    const Json p = Json::parse(pins);
    return SessionTools::Adjust(store_, {.ComparisonId = child, .SheetPins = &p});
  };
  // Looks for one phrase, since the full refusal also contains the ID of the child.
  EXPECT_NE(RefusalOf([&] { childAdjust(R"({"Data":{"rowPins":[{"a":2,"b":2}]}})"); }).find("比べ直していません"),
            std::string::npos);
  // An empty list is a change of its own: it removes the row pins that the child had, so the
  // comparison runs again.
  const Json cleared = Json::parse(childAdjust(R"({"Data":{"rowPins":[]}})"));
  // The defaults let this pass whether the pins, the sheet entry or the list alone is left out of
  // the answer.
  EXPECT_FALSE(
      cleared["effectiveSettings"].value("sheetPins", Json::object()).value("Data", Json::object()).contains("rowPins"))
      << cleared["effectiveSettings"].dump();

  // Unchanged settings after a source was saved again re-run.
  Touch(Source("pair/a.xlsx"));
  // The same setting was refused as no change further up. The newer write time of the source alone
  // now makes it run, under a new ID.
  const Json rerun = Json::parse(adjust(R"({"detectMoves":true})", nullptr, nullptr));
  EXPECT_NE(rerun["comparisonId"], id);
}

TEST_F(SessionToolsTest, PinsOfAnAxisWithoutGapsAreNoticedAsIgnored) {
  // A workbook comparison keeps its pins per sheet, a sheet comparison in the
  // options themselves: either way an axis without gaps drops them, and says so.
  const std::string book = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  const std::string sheet = ComparisonTools::Compare(store_, {.Kind = ComparisonKind::Sheet,
                                                              .PathA = Source("pair/a.xlsx"),
                                                              .PathB = Source("pair/b.xlsx"),
                                                              .SheetA = "Data",
                                                              .SheetB = "Data"})
                                .comparisonId;
  // The expected notices come from the same text table as the answer, so the wording can change
  // without touching this test.
  const std::string row = Localization::Loc::Get("Mcp.PinsIgnored.Row");
  const std::string column = Localization::Loc::Get("Mcp.PinsIgnored.Column");
  // Settings and pins are passed in one call, and Notices lists the expected texts in order, the
  // row notice before the column notice.
  struct Case {
    const char* Settings;
    const char* Pins;
    std::vector<std::string> Notices;
  };
  // Anti-pins that name one side count as pins here too. The last case turns off column gaps but
  // pins a row, so nothing is dropped and no notice is expected.
  const Case cases[] = {
      {R"({"considerRowGaps":false})", R"({"Data":{"rowPins":[{"a":2,"b":2}]}})", {row}},
      {R"({"considerRowGaps":false})", R"({"Data":{"rowAntiPins":[{"a":3}]}})", {row}},
      {R"({"considerColumnGaps":false})", R"({"Data":{"colPins":[{"a":"A","b":"A"}]}})", {column}},
      {R"({"considerRowGaps":false,"considerColumnGaps":false})",
       R"({"Data":{"rowPins":[{"a":2,"b":2}],"colAntiPins":[{"b":"B"}]}})",
       {row, column}},
      {R"({"considerColumnGaps":false})", R"({"Data":{"rowPins":[{"a":2,"b":2}]}})", {}},
  };
  // Each round adjusts the same parent and not the result of the round before, so settings and
  // pins do not pile up from case to case.
  for (const std::string& id : {book, sheet}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(id + " " + c.Settings + " " + c.Pins);
      const Json settings = Json::parse(c.Settings), pins = Json::parse(c.Pins);
      const Json result =
          Json::parse(SessionTools::Adjust(store_, {.ComparisonId = id, .Settings = &settings, .SheetPins = &pins}));
      // An answer without a notices entry counts as an empty list, which is what the last case
      // expects.
      EXPECT_EQ(result.value("notices", std::vector<std::string>()), c.Notices) << result.dump();
    }
  }
}

TEST_F(SessionToolsTest, AdjustRefusesWeightsWhereTheyCannotApply) {
  const Json weights = Json::parse(R"({"Data":{"columnWeights":{"A":2}}})");
  const Json settings = Json::parse(R"({"detectMoves":false})");
  const std::string folder =
      ComparisonTools::Compare(
          store_, {.Kind = ComparisonKind::Folder, .PathA = Source("folders/A"), .PathB = Source("folders/B")})
          .comparisonId;
  EXPECT_EQ(
      RefusalOf([&] {
        // The settings alone would be allowed for a folder comparison. Adding weights refuses the
        // whole call, so no part of it is applied.
        SessionTools::Adjust(store_, {.ComparisonId = folder, .Settings = &settings, .SheetWeights = &weights});
      }),
      "フォルダ比較では重み・ピンを使えません（settings だけ変更できます）。特定のブックの行/列の対応を調整するには、"
      "そのブックを compare_workbooks で比較し直してから adjust してください。");
  const std::string sheet = ComparisonTools::Compare(store_, {.Kind = ComparisonKind::Sheet,
                                                              .PathA = Source("pair/a.xlsx"),
                                                              .PathB = Source("pair/b.xlsx"),
                                                              .SheetA = "Data",
                                                              .SheetB = "Data"})
                                .comparisonId;
  // "Same" is a sheet of both workbooks, but a sheet comparison knows just the pair it compared,
  // so "Data" is the sole candidate.
  const Json other = Json::parse(R"({"Same":{"columnWeights":{"A":2}}})");
  EXPECT_EQ(RefusalOf([&] { SessionTools::Adjust(store_, {.ComparisonId = sheet, .SheetWeights = &other}); }),
            "シート 'Same' が見つかりません。候補: Data");
  const Json forked = Json::parse(SessionTools::Adjust(store_, {.ComparisonId = sheet, .SheetWeights = &weights}));
  // A sheet comparison carries its weights in its own options. The single weight for column A
  // therefore shows up there as one factor.
  EXPECT_EQ(store_.Get(forked["comparisonId"])->Options->ColumnWeightFactorsA.size(), 1u);
}

TEST_F(SessionToolsTest, OpenInExcelOpensEachOutputInTheOrderOfTheSetting) {
  const std::string id = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  const auto session = store_.Get(id);
  std::vector<std::string> handed;
  // Stands in for the real opener and notes the paths in the order they are handed over, so no
  // program is started.
  const auto open = [&](const std::string& path) { handed.push_back(path); };
  ArrangeSideBySide(false);
  const auto off = SessionTools::OpenInExcel(store_, id, open);
  // Fatal, because the lines below index both outputs.
  ASSERT_EQ(session->OutputPaths.size(), 2u);
  // With the setting off the order is A, B and then the report.
  EXPECT_EQ(off.opened,
            (std::vector<std::string>{session->OutputPaths[0], session->OutputPaths[1], *session->ReportPath}));
  EXPECT_EQ(handed, off.opened);
  ArrangeSideBySide(true);
  // The setting is read again on this call, and with it on the report comes first. The opener
  // throws for the B workbook: that path must end up in failed and not in opened, and the
  // exception must not leave the call.
  const auto on = SessionTools::OpenInExcel(store_, id, [](const std::string& path) {
    if (path.ends_with(".xlsx") && path.find("【B】") != std::string::npos)
      throw std::system_error(EIO, std::generic_category());
  });
  EXPECT_EQ(on.opened, (std::vector<std::string>{*session->ReportPath, session->OutputPaths[0]}));
  EXPECT_EQ(on.failed, (std::vector<std::string>{session->OutputPaths[1]}));

  // One missing output refuses the call as a whole. The list is cleared first, so finding it empty
  // afterwards proves that nothing was opened before the check.
  fs::remove(session->OutputPaths[1]);
  handed.clear();
  EXPECT_EQ(
      RefusalOf([&] { SessionTools::OpenInExcel(store_, id, open); }),
      "comparisonId '" + id +
          "' の着色ブックまたは比較結果レポートが見つかりません（削除または移動された可能性があります）。もう一度 "
          "compare_* を実行してください（新しい comparisonId になります）。");
  EXPECT_TRUE(handed.empty());
}

TEST_F(SessionToolsTest, OpenInExcelOfAThreeWayComparisonOpensAOBThenTheReport) {
  const auto result = ThreeWayTools::Compare(store_,
                                             {.Kind = ComparisonKind::Workbook3,
                                              .PathO = Source("threeway/o.xlsx"),
                                              .PathA = Source("threeway/a.xlsx"),
                                              .PathB = Source("threeway/b.xlsx")},
                                             std::nullopt, std::nullopt, std::nullopt);
  const auto painted = *store_.Get(result.comparisonId)->Painted;
  const std::string report = *result.reportPath;
  // Accepts each path and does nothing, since the order can be read from the opened list.
  const auto none = [](const std::string&) {};
  ArrangeSideBySide(true);
  // Side by side puts O between A and B, otherwise O comes first. The report stays last in both
  // orders, unlike the two-way case, where side by side moves it to the front.
  EXPECT_EQ(SessionTools::OpenInExcel(store_, result.comparisonId, none).opened,
            (std::vector<std::string>{*painted.A, *painted.O, *painted.B, report}));
  ArrangeSideBySide(false);
  EXPECT_EQ(SessionTools::OpenInExcel(store_, result.comparisonId, none).opened,
            (std::vector<std::string>{*painted.O, *painted.A, *painted.B, report}));
}

// A path passes in one of two ways: as an existing workbook, wherever it lies, or as a folder
// inside a result folder of the root. The root itself and folders elsewhere are refused.
TEST_F(SessionToolsTest, OnlyWorkbooksAndResultFoldersAreHandedToTheOpener) {
  const std::string root = Root();
  fs::create_directories(fs::path(root) / "20260101-000000-000-bcdf" / "【A】x");
  EXPECT_TRUE(SessionTools::MayOpen(root, Source("pair/a.xlsx")));
  EXPECT_TRUE(SessionTools::MayOpen(root, root + "/20260101-000000-000-bcdf/【A】x"));
  EXPECT_FALSE(SessionTools::MayOpen(root, root));
  EXPECT_FALSE(SessionTools::MayOpen(root, Sources()));
  // The text starts with a result folder, but the two steps up lead to the sources. It has to be
  // judged by where it ends, not by its prefix.
  EXPECT_FALSE(SessionTools::MayOpen(root, root + "/20260101-000000-000-bcdf/../../sources"));
  // A relative path is refused, as it would depend on the working directory of the process.
  EXPECT_FALSE(SessionTools::MayOpen(root, "pair/a.xlsx"));
  // A file that exists but is not a workbook: on a Linux desktop, opening a .desktop file can
  // start a program.
  const std::string script = Source("run.desktop");
  std::ofstream(script) << "[Desktop Entry]\n";
  EXPECT_FALSE(SessionTools::MayOpen(root, script));
  // The extension fits, but there is no such file.
  EXPECT_FALSE(SessionTools::MayOpen(root, Source("missing.xlsx")));
}

// The root is the outermost folder whose name starts with the side's mark: for
// "/w/r/【A】fa/sub/【A】y.xlsx" that is "/w/r/【A】fa", and the marked file further down does not
// count. Two files of one tree give one root, a path without a mark gives none, and A comes before
// B although a B file is first in the list.
TEST_F(SessionToolsTest, PaintedRootsGiveTheOutputTreesWithBLast) {
  const std::vector<std::string> outputs{"/w/r/【B】fb/x.xlsx", "/w/r/【A】fa/sub/【A】y.xlsx", "/w/r/【A】fa/z.xlsx",
                                         "/w/r/【B】fb/【B1】s/q.xlsx", "plain.xlsx"};
  EXPECT_EQ(SessionTools::PaintedRoots(outputs), (std::vector<std::string>{"/w/r/【A】fa", "/w/r/【B】fb"}));
}

TEST_F(SessionToolsTest, DeleteResultFoldersForgetsEverything) {
  const std::string id = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  const auto cleanup = SessionTools::DeleteResultFolders(store_);
  EXPECT_EQ(cleanup.deletedIds, std::vector<std::string>{id});
  EXPECT_EQ(
      cleanup.note,
      "作業用フォルダの比較結果 1 件を削除し（GUI/CLI の分も含む）、このサーバが覚えていたパスワードも消しました。");
  // The session was in memory before, so this refusal shows that it was forgotten along with its
  // folder.
  EXPECT_NE(RefusalOf([&] { store_.Get(id); }).find("は見つかりません"), std::string::npos);
  // With nothing left to delete the passwords are still cleared, and the note says so.
  EXPECT_EQ(SessionTools::DeleteResultFolders(store_).note,
            "削除対象の比較結果はありませんでした。このサーバが覚えていたパスワードは消しました。");

  // A link named like a result folder goes as a link: what it points to stays.
  const fs::path outside = fs::path(temp_.Path()) / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  // The name has the form of a result folder, whose last part is the ID, so the cleanup takes it
  // for the result "bcdf".
  fs::create_directory_symlink(outside, fs::path(Root()) / "20260101-000000-000-bcdf");
  EXPECT_EQ(SessionTools::DeleteResultFolders(store_).deletedIds, std::vector<std::string>{"bcdf"});
  // symlink_status looks at the link itself. Following it would examine the outside folder instead
  // and say nothing about whether the link is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(Root()) / "20260101-000000-000-bcdf")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

}  // namespace
}  // namespace Ruvex::Mcp::Tools

namespace Ruvex::Mcp::Tools {
namespace {

// The answers an assistant reads of a comparison: rows, the detail scopes of
// its first sheet pair and the cells of each side there, as JSON text.
std::vector<std::string> AnswersOf(Sessions::SessionStore& store, const std::string& id, bool threeWay) {
  std::vector<std::string> answers;
  // Fills in the ID, stores the raw text for the later comparison and returns it parsed, so a
  // caller can pick values out of it.
  const auto details = [&](SessionTools::DetailsRequest request) {
    request.ComparisonId = id;
    answers.push_back(SessionTools::GetDetails(store, request));
    return Json::parse(answers.back());
  };
  const Json rows = details({.Filter = "all"});
  std::optional<std::string> sheet;
  // Takes the path of the first sheet row as the target of the requests that follow. Without such
  // a row the target stays empty.
  for (const Json& row : rows["rows"])
    if (row["kind"] == "sheet") {
      sheet = row["path"].get<std::string>();
      break;
    }
  // A sheet comparison has a single pair, so its requests go without a target.
  if (store.Get(id)->Kind == ComparisonKind::Sheet) sheet.reset();
  details({.Target = sheet, .Filter = "all", .Kinds = "cell,row,column"});
  // A page that starts past the first row and is cut short, so paging is compared as well as full
  // answers.
  details({.Target = sheet, .Offset = 1, .Limit = 2});
  // These three scopes are asked of two-way comparisons alone.
  if (!threeWay) {
    details({.Scope = "alignment", .Target = sheet});
    details({.Scope = "scores", .Target = sheet});
    details({.Scope = "matched", .Target = sheet, .Rows = "1,2,3"});
  }
  // A three-way comparison has the common origin O as a third side to read.
  for (const char* side : threeWay ? std::vector<const char*>{"O", "A", "B"} : std::vector<const char*>{"A", "B"})
    answers.push_back(McpJsonContext::ToJson(SessionTools::ReadCells(
        store, {.ComparisonId = id, .Side = side, .Ranges = std::vector<std::string>{"A1:E9"}, .Target = sheet})));
  return answers;
}

TEST_F(SessionToolsTest, ASessionLetGoAnswersAsBeforeOnceLoadedFromItsRecord) {
  // Every kind of session, answered while its store still holds it.
  struct Kept {
    std::string Id;
    bool ThreeWay;
    std::vector<std::string> Answers;
  };
  std::vector<Kept> kept;
  // The answers are taken while the session is in memory. The check of Holds matters, because
  // otherwise they might already come from a loaded record and would prove nothing.
  const auto keep = [&](Sessions::SessionStore& store, const std::string& id, bool threeWay) {
    EXPECT_TRUE(store.Holds(id)) << id;
    kept.push_back({id, threeWay, AnswersOf(store, id, threeWay)});
  };
  keep(store_, CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx"), false);
  keep(store_,
       ComparisonTools::Compare(store_, {.Kind = ComparisonKind::Sheet,
                                         .PathA = Source("pair/a.xlsx"),
                                         .PathB = Source("pair/b.xlsx"),
                                         .SheetA = "Data",
                                         .SheetB = "Data"})
           .comparisonId,
       false);
  keep(store_,
       ComparisonTools::Compare(
           store_, {.Kind = ComparisonKind::Tree, .PathA = Source("folders/A"), .PathB = Source("folders/B")})
           .comparisonId,
       false);
  const auto three = ThreeWayTools::Compare(store_,
                                            {.Kind = ComparisonKind::Workbook3,
                                             .PathO = Source("threeway/o.xlsx"),
                                             .PathA = Source("threeway/a.xlsx"),
                                             .PathB = Source("threeway/b.xlsx")},
                                            std::nullopt, std::nullopt, std::nullopt);
  keep(store_, three.comparisonId, true);
  // The three-way run also leaves two-way comparisons with IDs of their own. The one named oa is
  // read like an ordinary two-way comparison.
  keep(store_, *three.twoWay->oa, false);

  // A store whose budget nothing fits lets each go as soon as another is used,
  // and loads it again for the next call.
  Sessions::SessionStore stingy{UseCase::SessionRepository(Root()), 0};
  // In the first round a session is not held because it was never loaded. In the second it was
  // loaded once and let go when the others were used, so it has to load again with the same
  // answers.
  for (int round = 0; round < 2; ++round)
    for (const Kept& session : kept) {
      EXPECT_FALSE(stingy.Holds(session.Id)) << session.Id;
      const auto again = AnswersOf(stingy, session.Id, session.ThreeWay);
      // Fatal, because the loop below indexes both lists by the same position.
      ASSERT_EQ(again.size(), session.Answers.size());
      for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i], session.Answers[i]) << session.Id << " #" << i;
    }

  // And one it compared itself, let go once the next comparison came.
  const std::string own =
      ComparisonTools::Compare(
          stingy, {.Kind = ComparisonKind::Workbook, .PathA = Source("cells/a.xlsx"), .PathB = Source("cells/b.xlsx")})
          .comparisonId;
  // Read straight after the comparison, before another one pushes it out, to have answers to
  // compare with those from the record.
  const auto before = AnswersOf(stingy, own, false);
  // The result is not used. Running it is what makes the store let go of the session before it.
  ComparisonTools::Compare(
      stingy, {.Kind = ComparisonKind::Workbook, .PathA = Source("pair/a.xlsx"), .PathB = Source("pair/b.xlsx")});
  EXPECT_FALSE(stingy.Holds(own));
  EXPECT_EQ(AnswersOf(stingy, own, false), before);
}

TEST_F(SessionToolsTest, TheLeastRecentlyUsedSessionsGoFirstAndAnUnsavedOneStays) {
  // The same pair is compared twice, so the two sessions should take about the same memory and
  // half of the sum stands for one.
  const std::string first = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  const std::string second = CompareWorkbooks("pair/a.xlsx", "pair/b.xlsx");
  const std::uint64_t each = store_.HeldBytes() / 2;
  ASSERT_GT(each, 0u);
  // Room for two sessions of this size: a third lets go of the one used least recently.
  Sessions::SessionStore store{UseCase::SessionRepository(Root()), 2 * each + each / 2};
  // The second use of the first session makes the other one the least recently used, although it
  // was loaded later. Going by the order of loading would drop the wrong one.
  store.Get(first);
  store.Get(second);
  store.Get(first);
  const std::string third =
      ComparisonTools::Compare(
          store, {.Kind = ComparisonKind::Workbook, .PathA = Source("pair/a.xlsx"), .PathB = Source("pair/b.xlsx")})
          .comparisonId;
  EXPECT_TRUE(store.Holds(first));
  EXPECT_FALSE(store.Holds(second));
  EXPECT_TRUE(store.Holds(third));
  EXPECT_LE(store.HeldBytes(), 2 * each + each / 2);
}

}  // namespace
}  // namespace Ruvex::Mcp::Tools
