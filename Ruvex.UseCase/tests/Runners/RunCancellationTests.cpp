// A run cancelled through its run context: it stops at its next step, leaves
// no result folder behind and reports no failure, whichever runner runs it and
// whether the folder was made already.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Core::Common::CancellationSource;
using Core::Common::OperationCancelled;
using Core::Common::RunCancellation;
using Core::Comparison::ComparisonOptions;

// Cancels real runs from inside their own log sink and checks what they leave behind. Each case
// pairs a function that starts one runner with a trigger on log lines. The parameterised test
// binds a cancellation token, cancels at the first line the trigger accepts, and expects
// OperationCancelled, no output folder and no reported failure. Two further tests cover a folder
// that existed before the run and the folder guard by itself.
std::string Fixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

// Where a case cancels: at the first log line for which `when` holds.
using Trigger = std::function<bool(const LogEntry&, const std::string& outputDir)>;
using RunWith = std::function<void(const std::string& outputDir, const LogSink& log)>;

// Matches an indented line that holds a path inside the output folder, so the cancel comes once
// the run has named something it wrote there.
bool PaintedCopy(const LogEntry& entry, const std::string& outputDir) {
  return entry.Text.starts_with("  " + outputDir + "/");
}

// The two leading spaces matter: a line with "A:" at the margin does not match. Three-way lines
// start with "  O:", so a three-way case needs another trigger.
bool ComparingAPair(const LogEntry& entry, const std::string&) { return entry.Text.starts_with("  A:"); }

struct CancelCase {
  const char* Name;
  RunWith Run;
  Trigger When;
};

void RunBook(const std::string& out, const LogSink& log) {
  // Prepare gets no log, so a trigger can fire only during Execute.
  const auto ctx = BookComparisonRunner::Prepare(Fixture("book_a.xlsx"), Fixture("book_b.xlsx"), ComparisonOptions());
  BookComparisonRunner::Execute(ctx, ctx.AutoPairing, out, Excel::PaintColors::Default(), {.Log = log});
}

void RunSheet(const std::string& out, const LogSink& log) {
  SheetComparisonRunner::Run({.SrcA = Fixture("book_a.xlsx"),
                              .SheetA = "Data",
                              .SrcB = Fixture("book_b.xlsx"),
                              .SheetB = "Data",
                              .Options = ComparisonOptions(),
                              .OutputDir = out,
                              .Colors = Excel::PaintColors::Default(),
                              .Settings = {.Log = log}});
}

void RunFolder(const std::string& out, const LogSink& log) {
  const auto context = FolderComparisonRunner::Prepare(Fixture("folders/A"), Fixture("folders/B"), {});
  // Execute takes raw pointers into the prepared context, so the local must own it until the call
  // returns.
  FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, out,
                                  {.Colors = &Excel::PaintColors::Default(), .Log = log});
}

void RunThreeWay(const std::string& out, const LogSink& log) {
  ThreeWayRunSettings settings;
  settings.Log = log;
  ThreeWayBookComparisonRunner::Run(
      {Fixture("threeway/o.xlsx"), Fixture("threeway/a.xlsx"), Fixture("threeway/b_conflict.xlsx"), {}, out}, settings);
}

const CancelCase kCases[] = {
    {"book, while its copies are painted", RunBook, PaintedCopy},
    {"book, while it compares", RunBook, ComparingAPair},
    {"sheet, while its copies are painted", RunSheet, PaintedCopy},
    {"folder, after its first file pair", RunFolder, ComparingAPair},
    {"three-way book, while its copies are painted", RunThreeWay, PaintedCopy},
};

class RunCancellationCase : public ::testing::TestWithParam<CancelCase> {};

TEST_P(RunCancellationCase, StopsAndLeavesNoResultFolder) {
  const CancelCase& c = GetParam();
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  // Not created here, so the run itself has to make it. The part after the last hyphen is the
  // comparison ID the runners put into file names.
  const std::string out = folder / "20261219-120000-000-c4nc";
  std::atomic<int> reported{0};
  // The handler refers to a local counter, so it has to be taken off again before this test
  // returns. EXPECT_THROW also catches exceptions of other types, so the reset below is still
  // reached.
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view) { ++reported; });
  CancellationSource source;
  bool cancelled = false;
  {
    // Kept in a named variable so that it lives through the whole run and ends at the closing
    // brace, before the checks.
    const auto bound = RunCancellation::Bind(source.Token());
    const LogSink log = [&](const LogEntry& entry) {
      // The flag makes the cancel happen once, though later lines may match too.
      if (!cancelled && c.When(entry, out)) {
        cancelled = true;
        source.Cancel();
      }
    };
    EXPECT_THROW(c.Run(out, log), OperationCancelled) << c.Name;
  }
  Core::Common::CaughtFailures::SetHandler(nullptr);
  // Shows that the exception came after the chosen line was logged, not from a stop somewhere
  // else.
  EXPECT_TRUE(cancelled) << c.Name;
  EXPECT_FALSE(fs::exists(out)) << c.Name;
  EXPECT_EQ(reported.load(), 0) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Runners, RunCancellationCase, ::testing::ValuesIn(kCases));

TEST(RunCancellation, AFolderThatWasThereBeforeTheRunStays) {
  Testing::TempFolder folder;
  const std::string out = folder / "20261219-120000-000-c4nc";
  fs::create_directories(out);
  Testing::WriteText(out + "/kept.txt", "the caller's");
  CancellationSource source;
  // Cancelled before the run starts, so no log trigger is needed.
  source.Cancel();
  const auto bound = RunCancellation::Bind(source.Token());
  EXPECT_THROW(RunBook(out, {}), OperationCancelled);
  EXPECT_TRUE(fs::exists(out + "/kept.txt"));
}

TEST(UnfinishedResultFolder, GoesOnlyWithARunLeftByAFailureAfterItsCancellation) {
  Testing::TempFolder folder;
  const std::string out = folder / "20261219-120000-000-c4nc";
  const auto leaveBy = [&](bool cancel, bool fail, bool finished) {
    // Earlier calls may have left the folder, and each combination has to start without it.
    // Removing a path that is not there is no error.
    fs::remove_all(out);
    CancellationSource source;
    const auto bound = RunCancellation::Bind(source.Token());
    try {
      // Built before the folder is made, the order of a run that creates its own folder. Its
      // destructor runs while the exception unwinds, so the folder's fate is settled before the
      // return below looks.
      UnfinishedResultFolder unfinished(out);
      fs::create_directories(out);
      if (cancel) source.Cancel();
      if (finished) unfinished.Finished();
      if (fail) throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    return fs::exists(out);
  };
  // Cancelled, failed and not marked finished: the one combination of the four here that removes
  // the folder.
  EXPECT_FALSE(leaveBy(true, true, false));
  EXPECT_TRUE(leaveBy(false, true, false));  // nobody cancelled: the failed run's folder is its own
  EXPECT_TRUE(leaveBy(true, false, false));  // the run ended: what it made stays
  EXPECT_TRUE(leaveBy(true, true, true));    // the front end kept the result before the failure
}

}  // namespace
}  // namespace Ruvex::UseCase
