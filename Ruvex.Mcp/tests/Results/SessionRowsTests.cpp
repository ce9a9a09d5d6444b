// The rows of a session as get_details reads them: a target resolved by any
// side's name, the filters, kinds, row ranges and excluded columns of a page,
// the paging itself, and the counts by kind of the comparison payloads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp::Results {
namespace {

using UseCase::ComparisonRow;
using UseCase::RowSide;
using UseCase::StoredMark;
using Paths = std::vector<std::string>;

// Runs SessionRows over hand-built lists of ComparisonRow, the form in which a session holds its
// result. Resolve turns a typed target into a row's stored path; Page accepts the same spellings,
// selects rows by target, filter, kinds, row range and excluded columns, and then cuts out one
// page. Counts and Conflicts summarise the rows. Page reads them from a session, which SessionOf
// fills, while the other three take the list itself.
StoredMark Two(const char* content, const char* naming = nullptr) {
  StoredMark mark;
  mark.content = content;
  if (naming) mark.naming = naming;
  return mark;
}

RowSide Named(const char* name) { return {.name = name}; }
// A position such as B5 or 140-160, for rows that lie inside a sheet or macro. Named is for rows
// that have a name of their own.
RowSide At(const char* at) { return {.at = at}; }

// A side passed as std::nullopt stays unset, as for a row found on one side only.
ComparisonRow RowOf(const char* kind, const char* path, std::optional<RowSide> a, std::optional<RowSide> b,
                    StoredMark mark) {
  return {.kind = kind, .path = path, .a = std::move(a), .b = std::move(b), .mark = std::move(mark)};
}

// A two-way folder comparison: one changed book with a renamed sheet, a
// macro, a query and detail rows; one unchanged book.
std::vector<ComparisonRow> FolderRows() {
  // The tests lean on a few details: the sheet is Data on A and Daten on B, the moved cell is D7
  // on A and E7 on B, and the comment at B9 and the name Total are unchanged. Parents come before
  // their children, and the expected pages keep this order.
  return {
      RowOf("folder", "", Named("left"), Named("right"), Two("differs")),
      RowOf("book", "x.xlsx", Named("x.xlsx"), Named("x.xlsx"), Two("differs")),
      RowOf("sheet", "x.xlsx/Data", Named("Data"), Named("Daten"), Two("differs", "nameDiffers")),
      RowOf("cell", "x.xlsx/Data/B5", At("B5"), At("B5"), Two("differs")),
      RowOf("cell", "x.xlsx/Data/D7", At("D7"), At("E7"), Two("moved")),
      RowOf("column", "x.xlsx/Data/C-F", At("C-F"), std::nullopt, Two("onlyA")),
      RowOf("row", "x.xlsx/Data/140-160", std::nullopt, At("140-160"), Two("onlyB")),
      RowOf("row", "x.xlsx/Data/(end)", At("(end)"), std::nullopt, Two("onlyA")),
      RowOf("cellComment", "x.xlsx/Data/B9", At("B9"), At("B9"), Two("same")),
      RowOf("name", "x.xlsx/Total", Named("Total"), Named("Total"), Two("same")),
      RowOf("macro", "x.xlsx/macro:Module1", Named("Module1"), Named("Module1"), Two("differs")),
      RowOf("codeLine", "x.xlsx/macro:Module1/3", At("3"), At("3"), Two("differs")),
      RowOf("query", "x.xlsx/query:Sales", Named("Sales"), std::nullopt, Two("onlyA")),
      RowOf("book", "y.xlsx", Named("y.xlsx"), Named("y.xlsx"), Two("same")),
      RowOf("sheet", "y.xlsx/Sheet1", Named("Sheet1"), Named("Sheet1"), Two("same")),
  };
}

std::unique_ptr<Sessions::ComparisonSession> SessionOf(std::vector<ComparisonRow> rows) {
  auto session = std::make_unique<Sessions::ComparisonSession>();
  session->Id = "cmp-1";
  // The session takes shared ownership of a const list, so a test replaces rows by setting a new
  // list and does not edit the old one.
  session->SetRows(std::make_shared<const std::vector<ComparisonRow>>(std::move(rows)));
  return session;
}

// Reduces a page to its paths, in page order, so that expectations stay short.
Paths PathsOf(const RowsResult& result) {
  Paths paths;
  for (const RowView& row : result.rows) paths.push_back(row.path);
  return paths;
}

using Testing::RefusalOf;

TEST(SessionRows, ResolveAcceptsEverySpellingOfARow) {
  // Both kinds of slash work, and those at the ends are dropped. The prefixes macro: and query:
  // may be left out, and a B side name leads to the path stored under the A name.
  const auto rows = FolderRows();
  const struct {
    const char* target;
    const char* expected;
  } cases[] = {
      {"x.xlsx/Data", "x.xlsx/Data"},
      {"x.xlsx\\Data", "x.xlsx/Data"},
      {"/x.xlsx/Data/", "x.xlsx/Data"},
      {"\\\\x.xlsx\\Data\\\\", "x.xlsx/Data"},
      {"x.xlsx/Daten", "x.xlsx/Data"},  // the B side's name
      {"x.xlsx/Data/B5", "x.xlsx/Data/B5"},
      {"x.xlsx/macro:Module1", "x.xlsx/macro:Module1"},
      {"x.xlsx/Module1", "x.xlsx/macro:Module1"},
      {"x.xlsx/query:Sales", "x.xlsx/query:Sales"},
      {"x.xlsx/Sales", "x.xlsx/query:Sales"},
      {"/", ""},  // the folder's own row
  };
  for (const auto& c : cases) EXPECT_EQ(SessionRows::Resolve(rows, c.target), c.expected) << c.target;
}

TEST(SessionRows, ResolveRefusesWithTheContainersAsCandidates) {
  const auto rows = FolderRows();
  const struct {
    // The refusal quotes this text as typed, backslash included, rather than in a normalised form.
    const char* target;
    std::string expected;
  } cases[] = {
      // Names are only tried under their own folder, and case counts.
      {"Daten", "target 'Daten' が見つかりません。候補: "},
      {"x.xlsx/data", "target 'x.xlsx/data' が見つかりません。候補: "},
      {"y.xlsx\\Module1", "target 'y.xlsx\\Module1' が見つかりません。候補: "},
      {"x.xlsx/Sheet1", "target 'x.xlsx/Sheet1' が見つかりません。候補: "},
  };
  // Books, sheets, macros and queries are offered as candidates; the root folder, the name Total
  // and the detail rows are not.
  const std::string candidates = "x.xlsx, x.xlsx/Data, x.xlsx/macro:Module1, x.xlsx/query:Sales, y.xlsx, y.xlsx/Sheet1";
  for (const auto& c : cases)
    EXPECT_EQ(RefusalOf([&] { SessionRows::Resolve(rows, c.target); }), c.expected + candidates) << c.target;

  // At most 20 candidates, each once, in row order.
  std::vector<ComparisonRow> many;
  // Thirty rows give 25 distinct paths, because b0 to b4 come round again at i = 25 to 29. The
  // message stops at b19.
  for (int i = 0; i < 30; ++i) {
    const std::string path = "b" + std::to_string(i % 25) + ".xlsx";
    many.push_back(RowOf("book", path.c_str(), std::nullopt, std::nullopt, Two("same")));
  }
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += (i ? ", b" : "b") + std::to_string(i) + ".xlsx";
  EXPECT_EQ(RefusalOf([&] { SessionRows::Resolve(many, "zz"); }), "target 'zz' が見つかりません。候補: " + twenty);
}

// With neither a target nor kinds, Page stays at the overview: folders, books, sheets, names,
// macros and queries. Giving either one brings in the detail rows. The filter defaults to changed,
// which is why the comment at B9 and the whole of y.xlsx are missing from most of the
// expectations.
TEST(SessionRows, PageSelectsByTargetFilterKindsRangeAndColumns) {
  using Request = SessionRows::PageRequest;
  const struct {
    const char* name;
    // In the row range 6 to 150, B5 drops out as 5 < 6, D7 stays, and the run 140-160 stays
    // because it overlaps the range. The run also stays for 160 to 170, which meets it at 160
    // alone. The sheet row and the column run have no row number to test and are kept.
    Request request;
    // Excluding C, D and F removes D7 but keeps the run C-F, since E is still wanted. Excluding e
    // also removes D7, through its B side E7, and shows that lower case letters match.
    Paths expected;
  } cases[] = {
      {"overview rows that changed", {}, {"", "x.xlsx", "x.xlsx/Data", "x.xlsx/macro:Module1", "x.xlsx/query:Sales"}},
      {"every overview row",
       {.Filter = "all"},
       {"", "x.xlsx", "x.xlsx/Data", "x.xlsx/Total", "x.xlsx/macro:Module1", "x.xlsx/query:Sales", "y.xlsx",
        "y.xlsx/Sheet1"}},
      {"a sheet by its B name and everything under it",
       {.Target = "x.xlsx\\Daten"},
       {"x.xlsx/Data", "x.xlsx/Data/B5", "x.xlsx/Data/D7", "x.xlsx/Data/C-F", "x.xlsx/Data/140-160",
        "x.xlsx/Data/(end)"}},
      {"a macro by its bare name", {.Target = "x.xlsx/Module1"}, {"x.xlsx/macro:Module1", "x.xlsx/macro:Module1/3"}},
      {"kinds without a target reach every depth",
       {.Filter = "all", .Kinds = std::set<std::string>{"cell", "codeLine"}},
       {"x.xlsx/Data/B5", "x.xlsx/Data/D7", "x.xlsx/macro:Module1/3"}},
      {"a row range keeps the other kinds; rows without digits go",
       {.Target = "x.xlsx/Data", .RowRange = SessionRows::Span{6, 150}},
       {"x.xlsx/Data", "x.xlsx/Data/D7", "x.xlsx/Data/C-F", "x.xlsx/Data/140-160"}},
      {"a range touching one end of a row run",
       {.Target = "x.xlsx/Data", .RowRange = SessionRows::Span{160, 170}},
       {"x.xlsx/Data", "x.xlsx/Data/C-F", "x.xlsx/Data/140-160"}},
      {"a column run stays unless all its columns are excluded",
       {.Target = "x.xlsx/Data", .ExcludedColumns = std::set<std::string>{"C", "D", "F"}},
       {"x.xlsx/Data", "x.xlsx/Data/B5", "x.xlsx/Data/C-F", "x.xlsx/Data/140-160", "x.xlsx/Data/(end)"}},
      {"a cell goes when its B side lies in an excluded column",
       {.Target = "x.xlsx/Data", .ExcludedColumns = std::set<std::string>{"e"}},
       {"x.xlsx/Data", "x.xlsx/Data/B5", "x.xlsx/Data/C-F", "x.xlsx/Data/140-160", "x.xlsx/Data/(end)"}},
      {"C to F all excluded",
       {.Target = "x.xlsx/Data", .ExcludedColumns = std::set<std::string>{"c", "d", "e", "f"}},
       {"x.xlsx/Data", "x.xlsx/Data/B5", "x.xlsx/Data/140-160", "x.xlsx/Data/(end)"}},
      {"no conflicts in a two-way result", {.Filter = "conflict"}, {}},
  };
  const auto session = SessionOf(FolderRows());
  for (const auto& c : cases) {
    // A copy, since the table is const and the limit has to be set.
    Request request = c.request;
    // Larger than the whole fixture, so no page is cut short and the total can be compared with
    // the number of expected paths.
    request.Limit = 100;
    const RowsResult result = SessionRows::Page(*session, request);
    EXPECT_EQ(PathsOf(result), c.expected) << c.name;
    EXPECT_EQ(result.page.total, static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST(SessionRows, PageCountsAndCutsTheSelection) {
  const auto session = SessionOf(FolderRows());
  // Six rows of these kinds exist below x.xlsx: B5, D7, C-F, 140-160, (end) and the code line.
  // Every total in the table is therefore 6.
  const std::set<std::string> details{"cell", "column", "row", "codeLine"};
  const struct {
    int offset, limit;
    // The values are offset, limit, returned, total and hasMore. The last is true while offset +
    // returned is below the total: 0 + 2 < 6 gives true, 4 + 2 = 6 gives false. A limit of 0
    // returns nothing but still reports more, with 2 + 0 < 6. An offset past the end is echoed
    // unchanged with an empty page, not refused.
    PageInfo expected;
    Paths paths;
  } cases[] = {
      {0, 2, {0, 2, 2, 6, true}, {"x.xlsx/Data/B5", "x.xlsx/Data/D7"}},
      {4, 2, {4, 2, 2, 6, false}, {"x.xlsx/Data/(end)", "x.xlsx/macro:Module1/3"}},
      {5, 10, {5, 10, 1, 6, false}, {"x.xlsx/macro:Module1/3"}},
      {6, 10, {6, 10, 0, 6, false}, {}},
      {1000000, 200, {1000000, 200, 0, 6, false}, {}},
      {2, 0, {2, 0, 0, 6, true}, {}},
  };
  for (const auto& c : cases) {
    const RowsResult result = SessionRows::Page(
        *session, {.Target = "/x.xlsx/", .Filter = "all", .Kinds = details, .Offset = c.offset, .Limit = c.limit});
    EXPECT_EQ(result.page, c.expected) << c.offset << "+" << c.limit;
    EXPECT_EQ(PathsOf(result), c.paths) << c.offset << "+" << c.limit;
    EXPECT_EQ(result.comparisonId, "cmp-1");
    EXPECT_EQ(result.scope, "rows");
    EXPECT_EQ(result.target, "/x.xlsx/") << "the target as passed, not as resolved";
    EXPECT_EQ(result.filter, "all");
  }
  // A detail row can be the target itself and then comes back alone, as it has nothing below it.
  // The warning is handed through to the result as given.
  const RowsResult first = SessionRows::Page(*session, {.Target = "x.xlsx/Data/B5", .Warning = "changed since"});
  ASSERT_EQ(first.rows.size(), 1u);
  EXPECT_EQ(first.rows[0].b->at, "B5");
  EXPECT_FALSE(first.rows[0].markText.empty());
  EXPECT_EQ(first.warning, "changed since");
}

TEST(SessionRows, PageFollowsRowsThatReplaceEarlierOnes) {
  const auto session = SessionOf(FolderRows());
  const std::set<std::string> cells{"cell"};
  // Paging once before the rows are replaced matters: whatever is worked out from the first list
  // exists by then, and the pages below would show it if it were kept.
  EXPECT_EQ(PathsOf(SessionRows::Page(*session, {.Kinds = cells})), (Paths{"x.xlsx/Data/B5", "x.xlsx/Data/D7"}));
  // A record loaded later replaces the rows; what a page knows of them must follow.
  session->SetRows(std::make_shared<const std::vector<ComparisonRow>>(std::vector<ComparisonRow>{
      RowOf("cell", "z.xlsx/S/A1", At("A1"), At("A1"), Two("same")),
      RowOf("cell", "z.xlsx/S/A2", At("A2"), At("A2"), Two("differs")),
      RowOf("shape", "z.xlsx/S/Box", Named("Box"), Named("Box"), Two("differs")),
  }));
  // A1 is unchanged and falls to the default filter; the last check of this test, with the filter
  // all, brings it back.
  EXPECT_EQ(PathsOf(SessionRows::Page(*session, {.Kinds = cells})), (Paths{"z.xlsx/S/A2"}));
  // No row of the first list has the kind shape, so Box is found only if the kinds are read from
  // the new rows.
  EXPECT_EQ(PathsOf(SessionRows::Page(*session, {.Kinds = std::set<std::string>{"shape"}})), (Paths{"z.xlsx/S/Box"}));
  EXPECT_EQ(PathsOf(SessionRows::Page(*session, {.Filter = "all", .Kinds = cells})),
            (Paths{"z.xlsx/S/A1", "z.xlsx/S/A2"}));
}

TEST(SessionRows, PageRefusesUnknownTargetsBeforeUnknownFilters) {
  const auto session = SessionOf(FolderRows());
  // Turns a request that must be refused into the text of its refusal.
  const auto page = [&](std::optional<std::string> target, std::string filter) {
    return RefusalOf([&] { SessionRows::Page(*session, {.Target = target, .Filter = filter}); });
  };
  // Filter names are matched with case, so Changed is as unknown as added.
  EXPECT_EQ(page(std::nullopt, "Changed"), "filter 'Changed' は未知です（changed・conflict・all）。");
  EXPECT_EQ(page("x.xlsx", "added"), "filter 'added' は未知です（changed・conflict・all）。");
  // Both arguments are wrong here and the target is the one reported. Only the start of the
  // message is compared, which leaves the rest of the candidate list open.
  EXPECT_EQ(page("nowhere", "added").rfind("target 'nowhere' が見つかりません。候補: x.xlsx, ", 0), 0u);

  // SetRows was never called on this session. That is refused with advice to compare again, unlike
  // a selection that merely matches nothing, which gives an empty page.
  Sessions::ComparisonSession empty;
  EXPECT_EQ(RefusalOf([&] { SessionRows::Page(empty, {}); }),
            "comparisonId '" + empty.Id +
                "' の記録には比較結果の行がありません。もう一度 compare_* を実行してください（新しい comparisonId "
                "になります）。");
}

TEST(SessionRows, CountsFollowTheFixedKindOrder) {
  // The fixture alone gives two books, one folder and two sheets. The rows appended below add a
  // kind counted by changes only, a kind that is ignored, and a book with an error.
  auto rows = FolderRows();
  rows.push_back(RowOf("styles", "x.xlsx/(styles)", std::nullopt, std::nullopt, Two("differs")));
  rows.push_back(RowOf("picture", "x.xlsx/Data/pic", std::nullopt, std::nullopt, Two("differs")));  // not counted
  auto broken = RowOf("book", "z.xlsx", Named("z.xlsx"), Named("z.xlsx"), Two("same"));
  // The mark says same, so this book raises compared to 3 and unreadable to 1 but leaves changed
  // at 1.
  broken.error = "壊れています";
  rows.push_back(std::move(broken));
  // The false asks for two-way counts, in which no conflict member is set. Moved and one-sided
  // rows count as changed, so cell and row both reach 2. Detail kinds carry no compared count.
  const auto counts = SessionRows::Counts(rows, false);

  const TextMap<KindCount> expected = {
      {"folder", {.compared = 1, .changed = 1}},
      {"book", {.compared = 3, .changed = 1, .unreadable = 1}},
      {"sheet", {.compared = 2, .changed = 1}},
      // "name": no name changed, so the kind is left out.
      {"macro", {.compared = 1, .changed = 1}},
      {"query", {.compared = 1, .changed = 1}},
      {"row", {.changed = 2}},
      {"column", {.changed = 1}},
      {"cell", {.changed = 2}},
      // "cellComment": unchanged.
      {"codeLine", {.changed = 1}},
      {"styles", {.changed = 1}},
  };
  EXPECT_EQ(counts, expected);

  // An unchanged workbook still shows how many books and sheets were compared.
  const std::vector<ComparisonRow> same = {
      RowOf("book", "a.xlsx", Named("a.xlsx"), Named("b.xlsx"), Two("same")),
      RowOf("sheet", "a.xlsx/S", Named("S"), Named("S"), Two("same")),
      RowOf("name", "a.xlsx/N", Named("N"), Named("N"), Two("same")),
  };
  // Books and sheets stay in the counts with zero changes, while the unchanged name is dropped as
  // in the larger case above.
  EXPECT_EQ(SessionRows::Counts(same, false),
            (TextMap<KindCount>{{"book", {.compared = 1, .changed = 0}}, {"sheet", {.compared = 1, .changed = 0}}}));
  EXPECT_TRUE(SessionRows::Counts({}, false).empty());
}

// A folder's hasConflicts only says that something below it conflicts. Conflicts leaves such a
// folder out when a conflicting row below it is listed in its place and keeps it when there is
// none, so that the hint is not lost.
TEST(SessionRows, ThreeWayCountsAndConflictsLeaveExplainedFoldersOut) {
  StoredMark both;  // A and B changed the same cell differently
  both.a = "changed";
  both.b = "changed";
  both.relation = "conflict";
  StoredMark onlyA;
  onlyA.a = "changed";
  StoredMark folder;
  folder.container = true;
  folder.hasConflicts = true;
  folder.a = "changed";
  // Sides are left out because only kind, path and mark are needed for counting and for finding
  // conflicts.
  const auto row = [](const char* kind, const char* path, StoredMark mark) {
    return ComparisonRow{.kind = kind, .path = path, .mark = std::move(mark)};
  };
  const std::vector<ComparisonRow> rows = {
      row("folder", "", folder),                // explained by p.xlsx below it
      row("book", "p.xlsx", both),              // a conflict of its own
      row("cell", "p.xlsx/S/A1", both),         // counted, but no overview row
      row("folder", "sub", folder),             // nothing inside explains it
      row("book", "sub/q.xlsx", onlyA),         // changed on one side only
      row("folder", "sub/deep", StoredMark{}),  // unchanged
  };
  // Two of the three folders are changed, yet their conflict count is 0, since hasConflicts is not
  // a conflict of the folder itself. The book changed on A alone counts as changed. With three-way
  // counts a conflict of 0 is present instead of being left unset.
  const TextMap<KindCount> expected = {
      {"folder", {.compared = 3, .changed = 2, .conflict = 0}},
      {"book", {.compared = 2, .changed = 2, .conflict = 1}},
      {"cell", {.changed = 1, .conflict = 1}},
  };
  EXPECT_EQ(SessionRows::Counts(rows, true), expected);

  Paths conflicts;
  // The results point into rows, so the list has to outlive them; the paths are copied out for the
  // comparison.
  for (const ComparisonRow* conflict : SessionRows::Conflicts(rows)) conflicts.push_back(conflict->path);
  // The root folder gives way to p.xlsx, whereas sub stays, because q.xlsx below it changed on one
  // side only. The conflicting cell is missing as a detail row, although Counts includes it.
  EXPECT_EQ(conflicts, (Paths{"p.xlsx", "sub"}));
}

}  // namespace
}  // namespace Ruvex::Mcp::Results
