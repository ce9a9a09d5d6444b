// The book and sheet runners end to end on small workbook pairs: the result
// folder's files, the log in its exact order and wording, and progress.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/tests/HostileInputs.h"
#include "Ruvex.UseCase/RunLog/LogText.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Core::Comparison::ComparisonOptions;

// RUVEX_FIXTURES_DIR must be defined as a string literal when the tests are compiled.
std::string RunnerFixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

// Keeps each reported value in order of arrival, so a test can look at the whole course of a run
// and not just its end.
struct ProgressTrail final : Core::Common::IProgress {
  std::vector<double> values;
  void Report(double value) override { values.push_back(value); }
  // Equal neighbours are allowed; only a step back fails. An empty trail counts as rising, so
  // tests also check particular values.
  bool Rising() const {
    for (std::size_t i = 1; i < values.size(); ++i)
      if (values[i] < values[i - 1]) return false;
    return true;
  }
  // Compares exactly, without a tolerance: a milestone counts only if the runner reported that
  // very double.
  bool Holds(double value) const { return std::find(values.begin(), values.end(), value) != values.end(); }
};

// The order of a directory iterator is unspecified, so the names are sorted before tests compare
// them. The order is by bytes: "【b4kz】report.xlsx" comes before "【b4kz】【A】book_a.xlsx" because "r"
// is a smaller byte than the first one of "【".
std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Carries the folder path along with the result and the log, since the expected paths and log
// lines are built from it.
struct BookRunOutcome {
  BookComparisonResult result;
  std::string log;
  std::string outputDir;
};

// Runs the two steps in the order the runner needs: Prepare reads both books, then Execute
// compares them with the pairing that Prepare suggested. The log is gathered through LogText, so
// marks that arrive as later pieces are already joined to their lines.
BookRunOutcome RunBookPair(const Testing::TempFolder& folder, const std::string& a, const std::string& b,
                           ProgressTrail* progress = nullptr) {
  LogText text;
  BookComparisonRunner::ExecuteSettings settings;
  // The callback holds a reference to `text`, which stays in scope until Execute has returned.
  settings.Log = [&](const LogEntry& entry) { text.Apply(entry); };
  settings.Progress = progress;
  settings.ResetPaintedViews = true;
  const auto ctx = BookComparisonRunner::Prepare(a, b, ComparisonOptions());
  // Only a path at this point; Execute makes the folder. The last part of its name, "b4kz", comes
  // back as the comparison ID in the file names and in the last log line, so a fixed name gives a
  // fixed log.
  const auto outputDir = folder / "20261216-230000-000-b4kz";
  auto result = BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), settings);
  return {std::move(result), text.Text() ? *text.Text() : "", outputDir};
}

// Compares the entire log, blank lines included, so a message that is added, dropped or moved in
// the runner fails here.
TEST(BookComparisonRunner, WritesBothCopiesAndTheReportAndLogsInOrder) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto a = RunnerFixture("book_a.xlsx");
  const auto b = RunnerFixture("book_b.xlsx");
  ProgressTrail progress;
  const auto run = RunBookPair(folder, a, b, &progress);
  const auto& out = run.outputDir;
  EXPECT_EQ(FileNamesIn(out),
            (std::vector<std::string>{"【b4kz】report.xlsx", "【b4kz】【A】book_a.xlsx", "【b4kz】【B】book_b.xlsx"}));
  // OutputPaths holds the painted copies only, A before B. The report has its own field.
  EXPECT_EQ(run.result.OutputPaths,
            (std::vector<std::string>{out + "/【b4kz】【A】book_a.xlsx", out + "/【b4kz】【B】book_b.xlsx"}));
  EXPECT_EQ(run.result.ReportPath, out + "/【b4kz】report.xlsx");
  // The sheets "Only A" and "Only B" share one line because the automatic pairing matched them. A
  // change to the pairing rules would therefore change this log too.
  EXPECT_EQ(run.log,
            "Starting book comparison.\n"
            "A: " +
                a +
                "\n"
                "B: " +
                b +
                "\n"
                "\n"
                "Comparing worksheets…\n"
                "  A:[Data]  B:[Data]  {differs}\n"
                "  A:[Same]  B:[Same]  {identical}\n"
                "  A:[Only A]  B:[Only B]  {content and name differ}\n"
                "\n"
                "Book comparison result: {differs}\n"
                "\n"
                "Highlighting differences and saving…\n"
                "  " +
                out +
                "/【b4kz】【A】book_a.xlsx\n"
                "  " +
                out +
                "/【b4kz】【B】book_b.xlsx\n"
                "\n"
                "Writing the comparison report…\n"
                "  " +
                out +
                "/【b4kz】report.xlsx\n"
                "\n"
                "Done. Comparison ID: b4kz");
  EXPECT_TRUE(progress.Rising());
  // 0.9 and 0.97 are fixed points on the way that must be reported as such, before the closing
  // 1.0.
  EXPECT_TRUE(progress.Holds(0.9) && progress.Holds(0.97));
  EXPECT_EQ(progress.values.back(), 1.0);
  // The mask keeps just the read, write and execute bits. What is left must be the owner's three,
  // with nothing for group or others.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The notice about date systems stands right under the book's result, with no blank line between
// them and before the saving starts. The language reaches the report's file name too: it ends in
// "比較結果.xlsx" here and in "report.xlsx" in English.
TEST(BookComparisonRunner, JapaneseLogAndDateSystemNotice) {
  Testing::LanguageScope japanese("ja");
  Testing::TempFolder folder;
  const auto a = RunnerFixture("dates_1900.xlsx");
  const auto b = RunnerFixture("dates_1904.xlsx");
  const auto run = RunBookPair(folder, a, b);
  const auto& out = run.outputDir;
  EXPECT_EQ(
      run.log,
      "ブックの比較を開始します。\n"
      "A: " +
          a +
          "\n"
          "B: " +
          b +
          "\n"
          "\n"
          "ワークシートを比較しています…\n"
          "  A:[Dates]  B:[Dates]  {差分あり}\n"
          "\n"
          "ブックの比較結果: {差分あり}\n" +
          "注意：以下のブックは日付システムが異なります。同じ日付がシリアル値で 1462 ずれて保存されるため、日付のセ"
          "ルが差分として示されます。Excel で表示される日付が同じであれば、実際の差分ではありません。\n  A:[" +
          a + "] 1900 年日付システム  B:[" + b +
          "] 1904 年日付システム\n"
          "\n"
          "差分を色付けして保存しています…\n"
          "  " +
          out +
          "/【b4kz】【A】dates_1900.xlsx\n"
          "  " +
          out +
          "/【b4kz】【B】dates_1904.xlsx\n"
          "\n"
          "比較結果を作成しています…\n"
          "  " +
          out +
          "/【b4kz】比較結果.xlsx\n"
          "\n"
          "完了しました。比較ID：b4kz");
  // Counts pairs of books, not books: the two files make one mismatch.
  EXPECT_EQ(run.result.ReadDiagnostics.DateSystemMismatchPairs(), 1);
}

// The two paths are spelled differently, the second with "/./" in it, yet name the same file. A
// plain comparison of the strings would let them through.
TEST(BookComparisonRunner, RefusesABookComparedWithItselfBeforeReading) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto missing = folder / "missing.xlsx";  // never read: the refusal comes first
  try {
    // Since the file does not exist, a Prepare that read first would report a missing file. The
    // message checked below shows that the refusal came before that.
    BookComparisonRunner::Prepare(missing, folder.Path() + "/./missing.xlsx", ComparisonOptions());
    ADD_FAILURE() << "not refused";
  } catch (const Core::Common::UserSideException& e) {
    EXPECT_STREQ(e.what(), "Cannot compare a workbook with itself.");
  }
}

// The books are read side by side, yet a failing A hides whatever B does.
TEST(BookComparisonRunner, AFailureOfAComesFirstWhateverB) {
  // B is tried as an empty file, as a missing one and as a good one. The error must be A's in each
  // case, so that what the user sees does not depend on which read ends first.
  Testing::TempFolder folder;
  const auto missingA = folder / "a.xlsx";
  const auto emptyB = folder / "b.xlsx";
  Testing::WriteText(emptyB, "");
  for (const auto& b : {emptyB, folder / "missing-b.xlsx", RunnerFixture("book_b.xlsx")}) {
    try {
      BookComparisonRunner::Prepare(missingA, b, ComparisonOptions());
      ADD_FAILURE() << "A read";
    } catch (const Excel::WorkbookFileNotFoundException& e) {
      // The type alone would not tell the sides apart, since a missing B could raise the same
      // exception. The path does.
      EXPECT_EQ(e.Path(), missingA);
    }
  }
  // The other direction: with a good A, the failure of B must come through and name B.
  try {
    BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), emptyB, ComparisonOptions());
    ADD_FAILURE() << "B read";
  } catch (const Excel::WorkbookFileException& e) {
    EXPECT_EQ(e.Path(), emptyB);
  }
}

// Whatever the umask, the folders a run creates for its results are the
// user's alone: the copies of protected books in them are decrypted.
TEST(BookComparisonRunner, CreatesTheResultFolderAndTheFoldersAboveItPrivate) {
  Testing::TempFolder folder;
  const auto work = folder / "work";
  // With a mask of 0 the system takes no bits away, so private folders can only come from the
  // modes the runner asks for. The mask belongs to the whole process and is put back after the
  // run.
  const mode_t saved = ::umask(0);
  BookComparisonRunner::ExecuteSettings settings;
  const auto ctx =
      BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), RunnerFixture("book_b.xlsx"), ComparisonOptions());
  // Neither "work" nor "sub" exists yet, so the run has to create three levels.
  const auto outputDir = work + "/sub/20261216-230000-000-b4kz";
  BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), settings);
  ::umask(saved);
  // Checks the folders above the result folder as well, because each of them is new. The temporary
  // folder itself was there before and is left out.
  for (const std::string& created : {work, work + "/sub", outputDir}) {
    EXPECT_EQ(fs::status(created).permissions(), fs::perms::owner_all) << created;
  }
}

// Millions of tiny shared strings stop at the read's budget: the book's own
// "Not enough memory", naming the file, not a bare std::bad_alloc.
TEST(BookComparisonRunner, AReadPastItsMemoryBudgetIsTheBooksNotEnoughMemory) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto bomb = folder / "strings.xlsx";
  // 1u << 20 is 1,048,576 strings. They are deflated in the package, so the limit has to be met by
  // what they take up when read, not by the size of the file.
  Testing::WriteText(bomb, Excel::Testing::PackageWithDeflatedPart(Excel::Testing::MinimalPackage({{"Sheet1", ""}}),
                                                                   "xl/sharedStrings.xml",
                                                                   Excel::Testing::TinySharedStrings(1u << 20)));
  // Lowers the limit to 16 MiB. It is a named local so that it lives through the Prepare below; a
  // temporary would end with its own statement.
  const Excel::Formats::ReadBudget::LimitOverride small(16u << 20);
  try {
    BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), bomb, ComparisonOptions());
    ADD_FAILURE() << "B read";
  } catch (const Excel::WorkbookOutOfMemoryException& e) {
    EXPECT_EQ(e.Path(), bomb);
    // what() joins the reason and the path with a colon, so the user learns which of the two books
    // was too large.
    EXPECT_EQ(std::string(e.what()), "Not enough memory: " + bomb);
  }
}

// A book of 300,000 empty shared strings that no cell names: some 38 MB of
// a 64 MiB reading budget, counted as it grows.
std::string WriteStringsBook(const Testing::TempFolder& folder, const std::string& name) {
  const auto path = folder / name;
  Testing::WriteText(
      path, Excel::Testing::PackageWithDeflatedPart(Excel::Testing::MinimalPackage({{"Sheet1", ""}}),
                                                    "xl/sharedStrings.xml", Excel::Testing::TinySharedStrings(300000)));
  return path;
}

// The books of one comparison, read side by side, share one budget: two
// books that each fit it alone do not fit it together.
TEST(BookComparisonRunner, TheBooksOfAComparisonShareOneReadingBudget) {
  // In numbers: one such book takes about 38 MB and fits in 64 MiB, two take about 76 MB and do
  // not.
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const std::string a = WriteStringsBook(folder, "a.xlsx");
  const std::string b = WriteStringsBook(folder, "b.xlsx");
  const Excel::Formats::ReadBudget::LimitOverride budget(64u << 20);
  // Each large book is first read beside a small one, once as A and once as B. This shows that the
  // failure below comes from the sum and not from one of the books or its side.
  EXPECT_NO_THROW(BookComparisonRunner::Prepare(a, RunnerFixture("book_b.xlsx"), ComparisonOptions()));
  EXPECT_NO_THROW(BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), b, ComparisonOptions()));
  try {
    BookComparisonRunner::Prepare(a, b, ComparisonOptions());
    ADD_FAILURE() << "both read";
  } catch (const Excel::WorkbookOutOfMemoryException& e) {
    // Whichever side came second ran out.
    EXPECT_TRUE(e.Path() == a || e.Path() == b) << e.Path();
    // Reason() is the bare sentence without the path, unlike what(). The path is checked
    // separately above, as the side that runs out may vary.
    EXPECT_EQ(e.Reason(), "Not enough memory");
  }
}

// Runs once with work that succeeds and once with work that throws. A failure beside the painting
// may not cost the user the copies or the report: Execute finishes them and only then passes the
// exception on.
TEST(BookComparisonRunner, WorkBesidePaintingGetsTheComparisonAndFailsOnlyAfterTheCopies) {
  for (const bool fails : {false, true}) {
    Testing::TempFolder folder;
    const auto ctx =
        BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), RunnerFixture("book_b.xlsx"), ComparisonOptions());
    const std::string outputDir = folder / "20261216-230000-000-b4kz";
    Core::Comparison::BookComparison::Ptr seen;
    bool folderMade = false;
    BookComparisonRunner::ExecuteSettings settings;
    // The callback writes to locals of the test, so Execute has to be done with it before it
    // returns or throws. Both values are read only after that.
    settings.BesidePainting = [&](const Core::Comparison::BookComparison::Ptr& comparison) {
      seen = comparison;
      // Asked inside the callback, because the work may want to put files of its own into the
      // result folder: the folder must be there by then, not just at the end.
      folderMade = fs::is_directory(outputDir);
      if (fails) throw std::runtime_error("beside");
    };
    if (fails) {
      EXPECT_THROW(
          BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), settings),
          std::runtime_error);
    } else {
      const auto result =
          BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), settings);
      // The work is handed the very comparison that the result carries, so there is no second one
      // to keep in step.
      EXPECT_EQ(seen, result.Comparison);
    }
    EXPECT_TRUE(seen) << fails;
    EXPECT_TRUE(folderMade) << fails;
    // Painting and the report went on beside it, as without the work.
    EXPECT_EQ(FileNamesIn(outputDir).size(), 3u) << fails;
  }
}

// The output folder is still passed in but must not be created. The comparison itself runs as
// usual, so its result is logged and the progress still reaches 1.0.
TEST(BookComparisonRunner, WithoutOutputsNothingIsWrittenAndTheLogEndsWithDone) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  LogText text;
  ProgressTrail progress;
  BookComparisonRunner::ExecuteSettings settings;
  settings.Log = [&](const LogEntry& entry) { text.Apply(entry); };
  settings.Progress = &progress;
  settings.WriteOutputs = false;
  const auto ctx =
      BookComparisonRunner::Prepare(RunnerFixture("book_a.xlsx"), RunnerFixture("book_b.xlsx"), ComparisonOptions());
  const auto outputDir = folder / "20261216-230000-000-b4kz";
  const auto result =
      BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), settings);
  EXPECT_FALSE(fs::exists(outputDir));
  EXPECT_TRUE(result.OutputPaths.empty());
  // The report path is empty, not a path to a file that was never written.
  EXPECT_FALSE(result.ReportPath);
  // Without outputs the last line is just "Done.", with no comparison ID, since no file carries
  // one.
  EXPECT_TRUE(text.Text()->ends_with("Book comparison result: {differs}\n\nDone."));
  EXPECT_EQ(progress.values.back(), 1.0);
  // The context can still be asked after the run: the source files have not changed since they
  // were read, and its structure equals itself.
  EXPECT_TRUE(ctx.SourcesUnchanged());
  EXPECT_TRUE(ctx.StructureEquals(ctx));
  // The names keep the order of the sheets in the book.
  EXPECT_EQ(ctx.SheetNamesB(), (std::vector<std::string>{"Data", "Same", "Only B"}));
}

// Both sides come from the same file, so a single painted copy serves them. With the report that
// makes two files, where two different books would give three.
TEST(SheetComparisonRunner, TwoSheetsOfOneBookGiveOneCopy) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto a = RunnerFixture("book_a.xlsx");
  const auto outputDir = folder / "20261216-230000-000-b4kz";
  LogText text;
  ProgressTrail progress;
  SheetComparisonRunner::RunSettings settings;
  settings.Log = [&](const LogEntry& entry) { text.Apply(entry); };
  settings.Progress = &progress;
  const auto result = SheetComparisonRunner::Run({.SrcA = a,
                                                  .SheetA = "Data",
                                                  .SrcB = a,
                                                  .SheetB = "Same",
                                                  .Options = ComparisonOptions(),
                                                  .OutputDir = outputDir,
                                                  .Colors = Excel::PaintColors::Default(),
                                                  .Settings = settings});
  EXPECT_EQ(result.OutputPaths.size(), 1u);
  EXPECT_EQ(FileNamesIn(outputDir).size(), 2u);
  // Only the start of the log is compared. The sheet name follows the path after two blanks, which
  // is what tells the sides apart when the paths are equal.
  EXPECT_TRUE(text.Text()->starts_with("Starting sheet comparison.\nA: " + a + "  [Data]\nB: " + a +
                                       "  [Same]\n\nComparing worksheets…\n  A:[Data]  B:[Same]  {differs}\n\n"
                                       "Highlighting differences and saving…\n"))
      << *text.Text();
  EXPECT_TRUE(progress.Rising());
  // A sheet run reports 0.0 at once and passes 0.05 before it reaches the same 0.9, 0.97 and 1.0
  // as a book run.
  EXPECT_EQ(progress.values.front(), 0.0);
  EXPECT_TRUE(progress.Holds(0.05) && progress.Holds(0.9) && progress.Holds(0.97));
  EXPECT_EQ(progress.values.back(), 1.0);
}

// The same book on both sides is allowed, as the test above shows; the same sheet of the same book
// is not.
TEST(SheetComparisonRunner, RefusesASheetWithItselfAndMissesCaseVariants) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto a = RunnerFixture("book_a.xlsx");
  const auto outputDir = folder / "20261216-230000-000-b4kz";
  EXPECT_THROW(SheetComparisonRunner::Run({.SrcA = a,
                                           .SheetA = "Data",
                                           .SrcB = a,
                                           .SheetB = "Data",
                                           .Options = ComparisonOptions(),
                                           .OutputDir = outputDir,
                                           .Colors = Excel::PaintColors::Default(),
                                           .Settings = {}}),
               Core::Common::UserSideException);
  try {
    // Sheet names are matched by exact case here, although Excel itself treats "data" and "Data"
    // as the same name. A wrong case is an error, not a silent match.
    SheetComparisonRunner::Run({.SrcA = a,
                                .SheetA = "data",
                                .SrcB = RunnerFixture("book_b.xlsx"),
                                .SheetB = "Data",
                                .Options = ComparisonOptions(),
                                .OutputDir = outputDir,
                                .Colors = Excel::PaintColors::Default(),
                                .Settings = {}});
    ADD_FAILURE() << "found";
  } catch (const Excel::SheetNotFoundException& e) {
    EXPECT_EQ(std::string(e.what()), "Worksheet \"data\" was not found (" + a + ").");
    // The candidates are the sheets of the book where the search failed, here book A, so a caller
    // can offer them as a choice.
    EXPECT_EQ(e.Candidates(), (std::vector<std::string>{"Data", "Same", "Only A"}));
  }
  // Both failures happen before anything is written, so neither leaves an empty result folder
  // behind.
  EXPECT_FALSE(fs::exists(outputDir));
}

}  // namespace
}  // namespace Ruvex::UseCase
