// The painting step writes the copies side by side; what it gives must be
// what painting them one after another gives.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <filesystem>
#include <map>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Excel::Formats::ZipArchive;

std::string PaintFixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

std::map<std::string, std::string> EntriesOf(const std::string& path) {
  auto zip = ZipArchive::FromBytes(std::make_shared<const std::string>(Testing::ReadText(path)));
  std::map<std::string, std::string> entries;
  for (const auto& entry : zip->Entries()) {
    auto in = zip->Open(entry);
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = in->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    entries[Excel::Formats::EntryPath(entry)] = std::move(bytes);
  }
  return entries;
}

// `source` with its first sheet cut in half: the package opens, the sheet
// fails only when it is rewritten.
void WriteWithBrokenSheet(const std::string& source, const std::string& destination) {
  Excel::Formats::TemporaryFileSink sink(destination);
  Excel::Formats::ZipWriter zip(sink);
  for (auto& [name, bytes] : EntriesOf(source))
    zip.AddEntry(name, name == "xl/worksheets/sheet1.xml" ? bytes.substr(0, bytes.size() / 2) : bytes);
  zip.Finish();
  sink.Commit();
}

// The A copy opens on "Data"; the B copy on the sheet A opened on, or on
// "Only B" when the A copy gave none.
RunnerScaffold::ViewChooser FollowingChooser(std::vector<std::optional<std::string>>* seen) {
  return [seen](int job, const std::optional<std::string>& previous) {
    if (seen) seen->push_back(previous);
    if (job == 0) return std::optional(Excel::PaintViewSpec::Reset({"Data"}));
    return std::optional(Excel::PaintViewSpec::Reset({previous ? *previous : "Only B"}));
  };
}

std::vector<Excel::PaintJob> PairJobs(const std::string& a, const std::string& b, const std::string& folder) {
  const auto none = std::make_shared<const std::map<std::string, Excel::SheetPlanPtr>>();
  return {Excel::PaintJob{a, folder + "/【x】【A】a.xlsx", none},
          Excel::PaintJob{b, folder + "/【x】【B】b.xlsx", none}};
}

TEST(PaintAll, CopiesAreTheSameOnOneThreadAndOnSeveral) {
  Testing::TempFolder folder;
  const auto a = PaintFixture("book_a.xlsx"), b = PaintFixture("book_b.xlsx");
  std::vector<PaintAllOutcome> outcomes;
  for (const int threads : {1, 4}) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    outcomes.push_back(RunnerScaffold::PaintAll(PairJobs(a, b, folder / std::to_string(threads)),
                                                Excel::PaintColors::Default(), {}, {}, FollowingChooser(nullptr),
                                                Excel::PaintRevealSpec::Tidy(), true));
  }
  ASSERT_EQ(outcomes[0].OutputPaths.size(), 2u);
  EXPECT_EQ(outcomes[0].UnpaintedBooks, outcomes[1].UnpaintedBooks);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(EntriesOf(outcomes[0].OutputPaths[i]), EntriesOf(outcomes[1].OutputPaths[i])) << i;
  // B follows the sheet A opened on.
  EXPECT_NE(EntriesOf(outcomes[1].OutputPaths[1])["xl/workbook.xml"].find("activeTab=\"0\""), std::string::npos);
}

TEST(PaintAll, ACopyFailingWhileWrittenLeavesTheNextOnTheViewItWouldHaveHadAlone) {
  Testing::TempFolder folder;
  const auto broken = folder / "broken.xlsx";
  WriteWithBrokenSheet(PaintFixture("book_a.xlsx"), broken);
  const auto out = folder / "out";
  fs::create_directories(out);
  std::vector<std::optional<std::string>> seen;
  const auto jobs = PairJobs(broken, PaintFixture("book_b.xlsx"), out);
  std::vector<LogEntry> log;
  const auto outcome = RunnerScaffold::PaintAll(
      jobs, Excel::PaintColors::Default(), {}, [&](const LogEntry& entry) { log.push_back(entry); },
      FollowingChooser(&seen), Excel::PaintRevealSpec::Tidy(), false);

  ASSERT_EQ(outcome.UnpaintedBooks.size(), 1u);
  EXPECT_EQ(outcome.UnpaintedBooks[0].Path, broken);
  EXPECT_EQ(outcome.OutputPaths, std::vector<std::string>{jobs[1].OutputPath});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text, "  " + jobs[1].OutputPath);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::nullopt);
  // Opens on "Only B", its third sheet; nothing else is left in the folder.
  EXPECT_NE(EntriesOf(jobs[1].OutputPath)["xl/workbook.xml"].find("activeTab=\"2\""), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"【x】【B】b.xlsx"});
}

}  // namespace
}  // namespace Ruvex::UseCase
