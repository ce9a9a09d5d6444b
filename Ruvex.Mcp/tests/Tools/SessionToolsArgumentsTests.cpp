// The argument grammars and refusals of get_details, read_cells and adjust,
// as tables: every message the assistant can meet before or while a kept
// comparison is read, with its exact text.

#include <gtest/gtest.h>

#include <limits>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp::Tools {
namespace {

using Testing::RefusalOf;
using Span = SessionTools::Span;
// Upper end of an axis the text leaves open: "150" names one row and columns 0 to kOpen, "C" one
// column and rows 0 to kOpen.
constexpr int kOpen = std::numeric_limits<int>::max();

// Row ranges keep the 1-based numbers of the text, unlike cell ranges, which are turned into
// 0-based ones. Blank text means no range at all, and a single number is a range of one row, so "
// 150 " gives 150 to 150.
TEST(SessionToolsGrammar, RowRanges) {
  EXPECT_EQ(SessionTools::ParseRange(std::nullopt), std::nullopt);
  EXPECT_EQ(SessionTools::ParseRange(std::string("  ")), std::nullopt);
  EXPECT_EQ(SessionTools::ParseRange(std::string("150-200")), (Span{150, 200}));
  EXPECT_EQ(SessionTools::ParseRange(std::string(" 150 ")), (Span{150, 150}));
  EXPECT_EQ(SessionTools::ParseRange(std::string("7-7")), (Span{7, 7}));
  // Zero is refused at either end, as are a missing end, a third number and a descending pair. The
  // two ends are not swapped into order, and the refusal quotes the text as given.
  for (const char* bad : {"0", "200-150", "150-", "-5", "a", "1-2-3", "0-4"})
    EXPECT_EQ(RefusalOf([&] { SessionTools::ParseRange(std::string(bad)); }),
              std::string("行範囲 '") + bad + "' が不正です（1 以上の行番号で、小さい方から。例 \"150-200\"）。")
        << bad;
}

// List items are trimmed and empty ones skipped, so " 5, 100 ,," gives 5 and 100. A refusal quotes
// the bad item without its blanks, not the whole list.
TEST(SessionToolsGrammar, NumberAndLetterLists) {
  EXPECT_EQ(SessionTools::ParseIntList(" 5, 100 ,,"), (std::vector<int>{5, 100}));
  EXPECT_EQ(SessionTools::ParseIntList(""), std::vector<int>{});
  EXPECT_EQ(RefusalOf([] { SessionTools::ParseIntList("5,0"); }),
            "行番号 '0' が不正です（1 以上の整数をカンマ区切りで。例 \"5,100\"）。");
  EXPECT_EQ(RefusalOf([] { SessionTools::ParseIntList("5, x1"); }),
            "行番号 'x1' が不正です（1 以上の整数をカンマ区切りで。例 \"5,100\"）。");
  // Letters come back in the case they were typed, so code that compares them with column names
  // has to fold the case itself.
  EXPECT_EQ(SessionTools::ParseLetterList("c, E,"), (std::vector<std::string>{"c", "E"}));
  // The good "A" in front shows that one bad item refuses the whole list instead of being dropped
  // from it.
  for (const char* bad : {"C1", "ABCDEFGHIJ", "列"})
    EXPECT_EQ(RefusalOf([&] { SessionTools::ParseLetterList(std::string("A,") + bad); }),
              std::string("列記号 '") + bad + "' が不正です（カンマ区切りで。例 \"C,E\"）。")
        << bad;
}

// A cell range holds rows first, then columns, both 0-based and inclusive: "A140:I160" gives rows
// 139 to 159 and columns 0 to 8.
TEST(SessionToolsGrammar, CellRanges) {
  using Range = SessionTools::CellRange;
  // Corners and column letters may come in either order and case: "i160 : a140" equals
  // "A140:I160", and "f-c" equals "C-F". A row pair gets no such swap, since "160-140" is among
  // the refused texts below.
  const std::pair<const char*, Range> good[] = {
      {"A140:I160", {{139, 159}, {0, 8}}},
      {"i160 : a140", {{139, 159}, {0, 8}}},
      {"B5", {{4, 4}, {1, 1}}},
      {"b5", {{4, 4}, {1, 1}}},
      {"150", {{149, 149}, {0, kOpen}}},
      {"140-160", {{139, 159}, {0, kOpen}}},
      {" C ", {{0, kOpen}, {2, 2}}},
      {"C-F", {{0, kOpen}, {2, 5}}},
      {"f-c", {{0, kOpen}, {2, 5}}},
  };
  for (const auto& [text, range] : good) EXPECT_EQ(SessionTools::ParseCellRange(text), range) << text;
  // The last two texts have the right form but far too many letters or digits. They must be
  // refused like the others, not overflow into some valid-looking index.
  for (const char* bad : {"", "0", "160-140", "0-3", "140-", "-3", "A0", "A1:", ":B2", "C-5", "A1:B2:C3x", "1C",
                          "XFDXFDXFD", "99999999999"})
    EXPECT_EQ(RefusalOf([&] { SessionTools::ParseCellRange(bad); }),
              std::string("range '") + bad +
                  "' が不正です（例: \"A140:I160\" / \"B5\" / \"140-160\" / \"150\" / \"C\" / \"C-F\"）。")
        << bad;
}

// Checks that come before the comparison is looked up, so an unknown ID still gets them.
TEST(SessionToolsGetDetails, ArgumentChecksComeBeforeTheLookup) {
  // Declared before the store, so it is destroyed after it and the folder exists for as long as
  // the store does.
  Testing::TempFolder temp;
  Sessions::SessionStore store{UseCase::SessionRepository(temp.Path())};
  using Request = SessionTools::DetailsRequest;
  // The ID is unknown in each case, so an argument message proves that the check ran before the
  // lookup. Where two arguments do not fit the scope, as with kinds and rows under scores, the
  // refusal names one of them. The final case passes the argument checks and therefore ends in the
  // not-found message.
  const std::pair<Request, std::string> cases[] = {
      {{.ComparisonId = "zzzz", .Offset = -1}, "offset は 0 以上で指定してください: -1"},
      {{.ComparisonId = "zzzz", .Limit = 0}, "limit は 1 以上で指定してください: 0"},
      {{.ComparisonId = "zzzz", .Scope = "Rows"}, "scope 'Rows' は未知です（rows・alignment・scores・matched）。"},
      {{.ComparisonId = "zzzz", .Cols = "C"},
       "scope 'rows' では cols を使えません（使える引数: target・filter・kinds・rows・excludeCols・offset・limit）。"},
      {{.ComparisonId = "zzzz", .Scope = "alignment", .Filter = "all"},
       "scope 'alignment' では filter を使えません（使える引数: target）。"},
      {{.ComparisonId = "zzzz", .Scope = "scores", .Kinds = "cell", .Rows = "5"},
       "scope 'scores' では kinds を使えません（使える引数: target・offset・limit）。"},
      {{.ComparisonId = "zzzz", .Scope = "matched", .Limit = 10},
       "scope 'matched' では limit を使えません（使える引数: target・rows・cols）。"},
      {{.ComparisonId = "zzzz", .Scope = "matched", .ExcludeCols = "C"},
       "scope 'matched' では excludeCols を使えません（使える引数: target・rows・cols）。"},
      // Defaults passed explicitly, and blank texts, count as not passed.
      {{.ComparisonId = "zzzz", .Scope = "alignment", .Filter = "changed", .Kinds = " ", .Offset = 0, .Limit = 200},
       "comparisonId 'zzzz' は見つかりません（古いか、失われた可能性があります）。もう一度 compare_* "
       "を実行してください。"},
  };
  for (const auto& [request, message] : cases)
    EXPECT_EQ(RefusalOf([&] { SessionTools::GetDetails(store, request); }), message) << message;
}

TEST(SessionToolsReadCells, RangesAreRequiredBeforeTheLookup) {
  Testing::TempFolder temp;
  Sessions::SessionStore store{UseCase::SessionRepository(temp.Path())};
  // One message serves both a request without ranges and one with an empty list. Getting it with
  // an unknown ID shows that the lookup has not happened yet.
  const std::string message = "ranges を1つ以上指定してください（例: [\"A150\", \"386\", \"C-F\"]）。";
  EXPECT_EQ(RefusalOf([&] { SessionTools::ReadCells(store, {.ComparisonId = "zzzz", .Side = "A"}); }), message);
  EXPECT_EQ(RefusalOf([&] {
              SessionTools::ReadCells(store,
                                      {.ComparisonId = "zzzz", .Side = "A", .Ranges = std::vector<std::string>{}});
            }),
            message);
}

// Keys of sheetWeights and sheetPins are A-side names, also for a renamed pair.
TEST(SessionToolsAdjust, SheetKeysAreASideNames) {
  // Built by hand with just a kind and sheet snapshots: resolving a sheet key needs neither a
  // store nor a workbook on disk.
  Sessions::ComparisonSession session;
  session.Kind = UseCase::ComparisonKind::Workbook;
  session.SetSheets(std::make_shared<const std::vector<UseCase::SheetSnapshot>>(
      std::vector<UseCase::SheetSnapshot>{{.nameA = "売上", .nameB = "売上2024", .state = "changed", .renamed = true},
                                          {.nameB = "新規", .state = "onlyB"}}));
  EXPECT_EQ(SessionTools::RequireASideSheetName(session, "売上", "sheetWeights").nameB, "売上2024");
  // The B name of a renamed pair is recognised, so the refusal can point to the A name to use
  // instead.
  EXPECT_EQ(RefusalOf([&] { SessionTools::RequireASideSheetName(session, "売上2024", "sheetWeights"); }),
            "sheetWeights のキーは A 側シート名で指定してください：'売上2024' の A 側は '売上' です。");
  // A sheet that exists on B alone has no A name to offer. It counts as not found, and the
  // candidates list A-side names.
  EXPECT_EQ(RefusalOf([&] { SessionTools::RequireASideSheetName(session, "新規", "sheetPins"); }),
            "シート '新規' が見つかりません。候補: 売上");
}

// Targets resolved from the kept snapshots alone: a side's own name is used.
TEST(SessionToolsReadCells, TargetsResolveToTheSidesOwnNames) {
  Sessions::ComparisonSession book;
  book.Kind = UseCase::ComparisonKind::Workbook;
  book.SrcA = "/a.xlsx";
  book.SrcB = "/b.xlsx";
  book.SetSheets(std::make_shared<const std::vector<UseCase::SheetSnapshot>>(
      std::vector<UseCase::SheetSnapshot>{{.nameA = "売上", .nameB = "売上2024", .state = "changed", .renamed = true},
                                          {.nameA = "古い", .state = "onlyA"}}));
  // The target is given by its A name, but side B decides the answer: the path is SrcB and the
  // sheet is the name it has there.
  const auto b = SessionTools::ResolveReadTarget(book, std::string("売上"), "B");
  EXPECT_EQ(b.Path, "/b.xlsx");
  EXPECT_EQ(b.Sheet, "売上2024");
  EXPECT_EQ(RefusalOf([&] { SessionTools::ResolveReadTarget(book, std::string("古い"), "B"); }),
            "シート '古い' は B 側に存在しません（onlyA）。");

  Sessions::ComparisonSession folder;
  folder.Kind = UseCase::ComparisonKind::Tree;
  folder.SrcA = "/A";
  folder.SrcB = "/B";
  // The tree is built from the inside out: the inner folder has its file before it becomes the
  // node of the pair "sa" and "sb".
  UseCase::ContainerSnapshot inner;
  inner.files.push_back({.nameA = "in.xlsx",
                         .nameB = "in.xlsx",
                         .state = "changed",
                         .sheets = {{.nameA = "S", .nameB = "S2", .state = "changed", .renamed = true}}});
  UseCase::ContainerSnapshot root;
  root.files.push_back({.nameA = "only.xlsx", .state = "onlyA"});
  root.subfolders.push_back({.nameA = "sa", .nameB = "sb", .state = "changed", .node = inner});
  root.subfolders.push_back({.nameA = "gone", .state = "onlyA"});
  folder.SetContainer(std::make_shared<const UseCase::ContainerSnapshot>(root));
  // Each step of the target is replaced by the name on the asked side, so "sa" becomes "sb" in the
  // path and "S" becomes "S2". SrcB is put in front of the result.
  const auto renamed = SessionTools::ResolveReadTarget(folder, std::string("sa/in.xlsx/S"), "B");
  EXPECT_EQ(renamed.Path, "/B/sb/in.xlsx");
  EXPECT_EQ(renamed.Sheet, "S2");
  // The snapshot of a one-sided file lists no sheets here, so the sheet name is passed on as
  // given.
  const auto onlyA = SessionTools::ResolveReadTarget(folder, std::string("only.xlsx/Data"), "A");
  EXPECT_EQ(onlyA.Path, "/A/only.xlsx");
  EXPECT_EQ(onlyA.Sheet, "Data");
  EXPECT_EQ(RefusalOf([&] { SessionTools::ResolveReadTarget(folder, std::string("only.xlsx/Data"), "B"); }),
            "ファイル 'only.xlsx' は B 側に存在しません（onlyA）。");
  // The walk stops at the first step that is missing on the side: the refusal names the folder
  // "gone", not the file below it.
  EXPECT_EQ(RefusalOf([&] { SessionTools::ResolveReadTarget(folder, std::string("gone/x.xlsx/S"), "B"); }),
            "フォルダ 'gone' は B 側に存在しません（onlyA）。");
  EXPECT_EQ(RefusalOf([&] { SessionTools::ResolveReadTarget(folder, std::nullopt, "A"); }),
            "フォルダ/ツリー比較では target（\"ファイル名/シート名\"・例 \"book.xlsx/Sheet1\"）を指定してください。");
}

}  // namespace
}  // namespace Ruvex::Mcp::Tools
