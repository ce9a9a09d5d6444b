// The shared runner steps: log sections and stage lines, facts drawn from
// read diagnostics, painted views, self-comparison refusals, source stamps,
// and the painting and report steps.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::BookComparison;
using Core::Comparison::BookComparisonStage;
using Core::Comparison::SheetComparison;
using Core::Comparison::SheetPairComparison;

// Checks the steps that the runners share, mostly on small comparisons built in memory and on
// files in a temporary folder. RecordedLog hands out a sink that stores the entries a step logs,
// and the tests then compare either the texts or whole entries. ChangedCellsComparison supplies
// sheets with known cell differences for the date shift and paint view tests. The later tests
// cover refusals, source stamps, painting and the closing report.
struct RecordedLog {
  std::vector<LogEntry> entries;
  LogSink Sink() {
    // The sink holds a pointer to this object, so the log must outlive the sinks it gives out and
    // must not be moved meanwhile.
    return [this](const LogEntry& entry) { entries.push_back(entry); };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& e : entries) texts.push_back(e.Text);
    return texts;
  }
};

// Puts each pair of texts in its own row at the same position on both sides, and fills nothing but
// DiffCells. Two pairs give rows 0 and 1.
SheetComparison::Ptr ChangedCellsComparison(const std::vector<std::pair<std::string, std::string>>& cells) {
  auto sheet = std::make_shared<SheetComparison>();
  std::vector<Core::Comparison::CellPair> pairs;
  int row = 0;
  for (const auto& [a, b] : cells) {
    pairs.push_back({Core::Model::Cell(row, 0, a), Core::Model::Cell(row, 0, b)});
    ++row;
  }
  sheet->DiffCells = Core::Comparison::SharedList<Core::Comparison::CellPair>(std::move(pairs));
  return sheet;
}

TEST(RunnerScaffoldLog, SectionsLinesAndStages) {
  Testing::LanguageScope english("en");
  RunnerScaffold::LogSection({}, "Log.Painting");  // no log: nothing, no failure
  RecordedLog log;
  RunnerScaffold::LogSection(log.Sink(), "Log.Painting");
  RunnerScaffold::LogLines(log.Sink(), {}, "Text.Result.NoDiff");
  BookComparison noNames;
  // An empty list means the names were compared and none differed, which still logs a line. A part
  // left unset, like the macros here, logs nothing.
  noNames.NameDiffs = Core::Comparison::SharedList<Core::Comparison::NameDiff>();
  RunnerScaffold::LogStage(log.Sink(), BookComparisonStage::Names, noNames);
  RunnerScaffold::LogStage(log.Sink(), BookComparisonStage::Macros, noNames);  // not compared: nothing
  // The section gives the blank line and its heading. The first no-diff line comes from LogLines
  // with an empty list, the second from the Names stage.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{"", "Highlighting differences and saving…", "  {no diff}", "  {no diff}"}));
  EXPECT_EQ(RunnerScaffold::StageKey(BookComparisonStage::Queries), "Log.ComparingQueries");

  RecordedLog rich;
  const auto book = Testing::RichBookComparison();
  // Each name difference gives one line, and a side without the name shows as (none).
  RunnerScaffold::LogStage(rich.Sink(), BookComparisonStage::Names, *book);
  EXPECT_EQ(rich.Texts(),
            (std::vector<std::string>{"  A:rate='=0.08'  B:(none)  {A only}",
                                      "  A:Total='=Data!$C$2:$C$12'  B:Total='=Data!$C$2:$C$13'  {differs}",
                                      "  A:(none)  B:Tax='=0.1'  {B only}"}));
  // The charts stage marks exactly the pairs that hold charts, on their own lines.
  RecordedLog charts;
  RunnerScaffold::LogStage(charts.Sink(), BookComparisonStage::Charts, *book);
  ASSERT_EQ(charts.entries.size(), 1u);
  // Compares the whole entry, so the flag and the sheet pair's key must be right as well as the
  // text.
  EXPECT_EQ(charts.entries[0], (LogEntry{"  {differs}", true, SheetUnitKey("Data", "Data")}));
}

TEST(RunnerScaffoldLog, PaintedRootsAndClosingNotices) {
  Testing::LanguageScope english("en");
  const auto diagnostics = Excel::BookReadDiagnostics::Empty()
                               .WithUnreadableFolder("A", "/a/x")
                               .WithUnpaintedBooks({Excel::UnpaintedBook{"/a/x/b.xlsx", std::nullopt, std::nullopt}});
  RecordedLog withRoots;
  RunnerScaffold::LogPaintedRootsAndNotices(withRoots.Sink(), diagnostics, false,
                                            std::vector<std::string>{"/out/A", "/out/B"});
  const auto texts = withRoots.Texts();
  // Seven entries: a blank line and the unreadable folder, a blank line, the heading and two
  // roots, then the note on unpainted workbooks.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], "");
  EXPECT_TRUE(texts[1].ends_with("\n  A:[/a/x]"));
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[3], "Saved the files with differences highlighted…");
  EXPECT_EQ(texts[4], "  /out/A");
  EXPECT_TRUE(texts[6].starts_with("Note: Highlighted workbooks could not be created"));
  RecordedLog withoutRoots;
  RunnerScaffold::LogPaintedRootsAndNotices(withoutRoots.Sink(), diagnostics, false, std::nullopt);
  // Without roots, their blank line, heading and two paths are gone: 7 - 4 = 3.
  EXPECT_EQ(withoutRoots.entries.size(), 3u);
}

TEST(RunnerScaffoldFacts, DateSystemShiftedCells) {
  // 45000 - 43538 = 1462, the number of days between Excel's 1900 and 1904 date systems.
  EXPECT_TRUE(Core::Comparison::DateSystemShift::HasShiftedDiff(*ChangedCellsComparison({{"45000", "43538"}})));
  // One shifted cell is enough, even after a pair that is not numeric. Outer spaces, a plus sign
  // and an exponent are accepted: " +1.462e3 " reads as 1462, and 1462 - 0 = 1462.
  EXPECT_TRUE(
      Core::Comparison::DateSystemShift::HasShiftedDiff(*ChangedCellsComparison({{"x", "1"}, {" +1.462e3 ", "0"}})));
  // 45000 - 43538.5 = 1461.5, so the gap has to be exact.
  EXPECT_FALSE(Core::Comparison::DateSystemShift::HasShiftedDiff(*ChangedCellsComparison({{"45000", "43538.5"}})));
  // A number with a thousands separator does not count as 1462, and an empty text against 1462 is
  // no shift either.
  EXPECT_FALSE(
      Core::Comparison::DateSystemShift::HasShiftedDiff(*ChangedCellsComparison({{"1,462", "0"}, {"", "1462"}})));
  BookComparison book;
  // The first pair has no sheet comparison and must be passed over. The second shifts below zero:
  // 0 - (-1462) = 1462.
  book.SheetPairs = Core::Comparison::SharedList<SheetPairComparison>(
      {SheetPairComparison{"S", std::nullopt, nullptr},
       SheetPairComparison{"T", "T", ChangedCellsComparison({{"0", "-1462"}})}});
  EXPECT_TRUE(Core::Comparison::DateSystemShift::HasShiftedDiff(book));
}

TEST(RunnerScaffoldFacts, UnreadStylesAndFuzzyFallbacks) {
  EXPECT_FALSE(ReadFacts::UnreadStylesOf(Excel::BookReadDiagnostics::Empty(), std::nullopt, "/a/x.xlsx", "/b/y.xlsx"));
  // The flags stand for O, A and B in that order. With O read and A and B unread, the sides are A
  // and B, and the names are cut down to the file name.
  const auto styles = ReadFacts::UnreadStylesOf(false, true, true, std::nullopt, "/a/x.xlsx", "/b/y.xlsx");
  ASSERT_TRUE(styles);
  EXPECT_EQ(*styles->Sides, (std::vector<char>{'A', 'B'}));
  EXPECT_EQ(styles->NameA, "x.xlsx");
  EXPECT_FALSE(styles->NameO);

  const auto originOnly = ReadFacts::UnreadStylesOf(true, false, true, "/o.xlsx", "/a.xlsx", "/b.xlsx");
  // In a half of a three-way comparison, O takes side A and the other book takes side B. O is
  // unread and A was read, so this half lists only side A, under O's name.
  const auto pairA = ReadFacts::PairStyles(originOnly, 'A');
  ASSERT_TRUE(pairA);
  EXPECT_EQ(*pairA->Sides, (std::vector<char>{'A'}));
  EXPECT_EQ(pairA->NameA, "o.xlsx");
  EXPECT_EQ(pairA->NameB, "a.xlsx");
  // Here O and B are both unread, so both sides of the half are listed.
  EXPECT_EQ(*ReadFacts::PairStyles(originOnly, 'B')->Sides, (std::vector<char>{'A', 'B'}));

  Core::Matching::NameEqualityMatcher plain;
  EXPECT_EQ(FuzzyFallbacksOf(&plain), 0);
  // A null matcher in the list is skipped, and a count of zero gives no report.
  EXPECT_FALSE(ReportFuzzyFallbackOfMatchers(0, {&plain, nullptr}));
}

TEST(PaintViewPlanner, CopiesOpenOnDifferencesAndTheBCopyFollowsA) {
  // A missing book is refused even when no view is asked for.
  EXPECT_THROW(PaintViewPlanner::ForBook(false, nullptr), std::invalid_argument);
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = Core::Comparison::SharedList<SheetPairComparison>({
      SheetPairComparison{"Same", "Same", std::make_shared<SheetComparison>()},
      SheetPairComparison{"Diff", "Diff2", ChangedCellsComparison({{"1", "2"}})},
      SheetPairComparison{"OnlyA", std::nullopt, nullptr},
      SheetPairComparison{std::nullopt, "OnlyB", nullptr},
  });
  EXPECT_FALSE(PaintViewPlanner::ForBook(false, book));
  const auto chooser = PaintViewPlanner::ForBook(true, book);
  ASSERT_TRUE(chooser);
  // Reads both optionals without a check, so it fits only calls that are sure to return a view
  // with preferred sheets.
  const auto names = [](const std::optional<Excel::PaintViewSpec>& spec) { return *spec->PreferredActiveSheets; };
  // Index 0 is A's copy. "Same" comes first in the book but last here because it has no
  // differences, and "OnlyB" is left out because A has no such sheet.
  EXPECT_EQ(names((*chooser)(0, std::nullopt)), (std::vector<std::string>{"Diff", "OnlyA", "Same"}));
  EXPECT_TRUE((*chooser)(0, std::nullopt)->ResetViews);
  EXPECT_EQ(names((*chooser)(1, std::nullopt)), (std::vector<std::string>{"Diff2", "OnlyB", "Same"}));
  // The active sheet passed in moves to the front, ahead of the sheets with differences.
  EXPECT_EQ(names((*chooser)(1, std::string("Same"))), (std::vector<std::string>{"Same", "Diff2", "OnlyB"}));
  // "OnlyA" has no partner in B, so the order is the same as with no active sheet.
  EXPECT_EQ(names((*chooser)(1, std::string("OnlyA"))), (std::vector<std::string>{"Diff2", "OnlyB", "Same"}));
}

TEST(SelfComparison, RefusesTheSameFileUnderAnotherPathText) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto book = folder / "a.xlsx";
  std::ofstream(book) << "x";
  // The extra "/./" makes the texts differ while both name one file, so comparing strings would
  // not notice.
  const auto other = folder.Path() + "/./a.xlsx";
  try {
    SelfComparison::RejectBook(book, other);
    ADD_FAILURE() << "not refused";
  } catch (const Core::Common::UserSideException& e) {
    EXPECT_STREQ(e.what(), "Cannot compare a workbook with itself.");
  }
  // Two different sheets of one workbook may be compared; only the same sheet of the same file is
  // refused.
  EXPECT_NO_THROW(SelfComparison::RejectSheet(book, "S", other, "T"));
  EXPECT_THROW(SelfComparison::RejectSheet(book, "S", other, "S"), Core::Common::UserSideException);
  EXPECT_NO_THROW(SelfComparison::RejectSheet(book, "S", folder / "b.xlsx", "S"));
  EXPECT_THROW(SelfComparison::RejectBooks(folder / "o.xlsx", book, other), Core::Common::UserSideException);
  EXPECT_THROW(SelfComparison::RejectFolder(folder.Path(), folder.Path()), Core::Common::UserSideException);
}

TEST(SourceStamp, NoticesChangedLengthsAndMissingFiles) {
  Testing::TempFolder folder;
  const auto path = folder / "book.xlsx";
  EXPECT_EQ(SourceStamp::Capture(path), SourceStamp::Missing());
  // The stamp for a missing file is not current even while the file is still missing.
  EXPECT_FALSE(SourceStamp::Missing().IsCurrent(path));
  std::ofstream(path) << "abc";
  const auto stamp = SourceStamp::Capture(path);
  EXPECT_EQ(stamp.Length, 3);
  EXPECT_TRUE(stamp.IsCurrent(path));
  // Grows the file from 3 to 4 bytes, so the length alone gives the change away, whatever the
  // file's write time says.
  std::ofstream(path, std::ios::app) << "d";
  EXPECT_FALSE(stamp.IsCurrent(path));
}

TEST(RunnerScaffoldPainting, AFailedCopyIsRecordedAndTheNextStillPainted) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  RecordedLog log;
  std::vector<std::optional<std::string>> activeSeen;
  // Records which active sheet name it is given and asks for no special view.
  const RunnerScaffold::ViewChooser chooser = [&](int, const std::optional<std::string>& active) {
    activeSeen.push_back(active);
    return std::optional<Excel::PaintViewSpec>();
  };
  // The source file is never created, so painting this job has to fail.
  const std::vector<Excel::PaintJob> jobs = {
      Excel::PaintJob{folder / "missing.xlsx", folder / "out/【x】【A】missing.xlsx", nullptr},
  };
  const auto outcome =
      RunnerScaffold::PaintAll(jobs, Excel::PaintColors::Default(), {}, log.Sink(), chooser, std::nullopt, false);
  // The failure is returned in the outcome instead of thrown. It adds no output path and no log
  // line, and the unpainted book is listed under its source path.
  EXPECT_TRUE(outcome.OutputPaths.empty());
  ASSERT_EQ(outcome.UnpaintedBooks.size(), 1u);
  EXPECT_EQ(outcome.UnpaintedBooks[0].Path, folder / "missing.xlsx");
  EXPECT_FALSE(outcome.UnpaintedBooks[0].Reason);
  EXPECT_TRUE(log.entries.empty());
  // The chooser was asked once, and with no name, since no copy had been painted before.
  EXPECT_EQ(activeSeen, (std::vector<std::optional<std::string>>{std::nullopt}));

  // Sided by path, ignoring case only when paths ignore case.
  PaintAllOutcome sided;
  sided.Unpainted = {Excel::DiagnosticItem{"", "/x/A.xlsx", "S", "Log.UnpaintedItem.Chart", std::nullopt}};
  // The two paths differ only in case and B's is the exact one. Taking the first match without
  // regard to case would give A.
  const auto items = PaintAllOutcome::Sided(sided.Unpainted, {{"A", "/x/a.xlsx"}, {"B", "/x/A.xlsx"}});
  EXPECT_EQ(items[0].Side, "B");
  RecordedLog notices;
  // The item's own side is empty, so the "B:" in the notice comes from the paths passed here.
  sided.Log(notices.Sink(), false, {{"B", "/x/A.xlsx"}});
  ASSERT_EQ(notices.entries.size(), 1u);
  EXPECT_TRUE(notices.entries[0].Text.ends_with("\n  B:[/x/A.xlsx] [S] Chart"));
}

TEST(RunnerScaffoldPainting, WriteReportNamesTheReportAndClosesTheLog) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto outputDir = folder / "20261216-230000-000-b4kz";
  RecordedLog log;
  std::string saved;
  struct Last final : Core::Common::IProgress {
    // Starts at a value the test does not expect, so 1.0 can only have come from a report.
    double value = -1;
    void Report(double v) override { value = v; }
  } progress;
  // The callback only notes the path. Nothing is written, so the output folder need not exist.
  const auto path = RunnerScaffold::WriteReport(
      outputDir, [&](const std::string& p) { saved = p; }, &progress, log.Sink());
  // The ID is the part of the folder name after the last hyphen: "20261216-230000-000-b4kz" gives
  // b4kz, used in the file name and again in the closing log line.
  EXPECT_EQ(path, outputDir + "/【b4kz】report.xlsx");
  EXPECT_EQ(saved, path);
  EXPECT_EQ(progress.value, 1.0);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"", "Writing the comparison report…", "  " + path, "",
                                                   "Done. Comparison ID: b4kz"}));
  // "results" carries no ID, so the call throws.
  EXPECT_THROW(RunnerScaffold::WriteReport(folder / "results", [](const std::string&) {}, nullptr, {}),
               std::invalid_argument);
}

}  // namespace
}  // namespace Ruvex::UseCase
