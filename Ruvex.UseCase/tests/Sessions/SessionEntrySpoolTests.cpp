#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSpool.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using namespace Ruvex::UseCase;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

std::string SpoolFixture(const char* path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

SessionRecord SpoolTestRecord() {
  SessionRecord record;
  record.Id = "bcd9";
  record.Origin = "cli";
  record.Kind = ComparisonKind::Folder;
  record.Options = Ruvex::Core::Comparison::ComparisonOptions{};
  record.SrcA = "/a";
  record.SrcB = "/b";
  record.ReportPath = "/o/report.xlsx";
  return record;
}

std::string RecordText(const SessionRecord& record, SessionEntrySpool* spooled) {
  return JsonText([&](JsonWriter& out) { SessionFile::Write(out, record, spooled); });
}

std::size_t FilesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

struct SpoolRun {
  FolderComparisonResult Result;
  std::vector<std::string> Log;
};

SpoolRun RunSpoolFixtureFolders(const std::string& out, const RunStream& stream) {
  const auto context = FolderComparisonRunner::Prepare(SpoolFixture("folders/A"), SpoolFixture("folders/B"), {});
  // Pairs of unlike names split, so that files on one side only come too.
  Ruvex::Core::Matching::Pairing pairing;
  for (const auto& c : context->AutoPairing) {
    if (c.IsMatched() && context->FileNamesA[c.A] != context->FileNamesB[c.B]) {
      pairing.push_back(Ruvex::Core::Matching::Correspondence::OnlyA(c.A));
      pairing.push_back(Ruvex::Core::Matching::Correspondence::OnlyB(c.B));
    } else {
      pairing.push_back(c);
    }
  }
  SpoolRun run;
  run.Result = FolderComparisonRunner::Execute(context.get(), &pairing, out,
                                               {.Colors = &Ruvex::Excel::PaintColors::Default(),
                                                .Log = [&](const LogEntry& entry) { run.Log.push_back(entry.Text); },
                                                .Stream = stream});
  return run;
}

}  // namespace

// Changed, unreadable, one-sided and identical pairs: a streamed run keeps no
// pair, and the record and texts built from its spools are those of the
// whole comparison, byte for byte.
TEST(SessionEntrySpool, AStreamedFolderRunGivesTheRecordAndTextsOfTheWholeComparison) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  const std::string out = dir / "20260102-030405-006-bcd9";
  const auto whole = RunSpoolFixtureFolders(out, {});
  ASSERT_EQ(whole.Result.Comparison.BookPairs.size(), 7u);
  auto record = SpoolTestRecord();
  const auto comparison = std::make_shared<const Ruvex::Core::Comparison::FolderComparison>(whole.Result.Comparison);
  record.Container = std::make_shared<const ContainerSnapshot>(SnapshotBuilder::BuildFolder(*comparison));
  record.Rows = std::make_shared<const std::vector<ComparisonRow>>(
      Sessions::ComparisonRows::For(ComparisonKind::Folder, comparison, std::nullopt, "/a", "/b"));
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(whole.Result.OutputPaths);
  const std::string expected = RecordText(record, nullptr);
  EXPECT_NE(expected.find("\"state\":\"error\""), std::string::npos);
  EXPECT_NE(expected.find("\"state\":\"onlyB\""), std::string::npos);
  EXPECT_NE(expected.find("\"state\":\"changed\""), std::string::npos);

  for (const bool showAll : {false, true}) {
    fs::remove_all(out);
    FolderRunSpool full(out, true, {FolderRunSpool::TextForm::Kind::Full, showAll, "", ""});
    const auto streamed = RunSpoolFixtureFolders(out, full.Stream());
    EXPECT_TRUE(streamed.Result.Comparison.BookPairs.empty());
    EXPECT_TRUE(streamed.Result.OutputPaths.empty());
    EXPECT_EQ(streamed.Result.ReportPath, whole.Result.ReportPath);
    EXPECT_EQ(streamed.Log, whole.Log);
    EXPECT_EQ(full.Mark(), Ruvex::Core::Comparison::TwoWayMarks::Of(*comparison));
    ASSERT_TRUE(full.Record());
    EXPECT_FALSE(full.Record()->Failed());
    EXPECT_EQ(RecordText(SpoolTestRecord(), full.Record()), expected);
    // The spools can be read again: saving twice gives the same record.
    EXPECT_EQ(RecordText(SpoolTestRecord(), full.Record()), expected);
    std::ostringstream text;
    full.WriteText(text);
    EXPECT_EQ(text.str(), TwoWayCliText::RenderFolder(*comparison, showAll)) << showAll;
    // Unnamed files: nothing of the spools shows in the result folder.
    for (const auto& entry : fs::directory_iterator(out))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".ruvex")) << entry.path();

    if (showAll) continue;
    fs::remove_all(out);
    const std::string rootA = SpoolFixture("folders/A"), rootB = SpoolFixture("folders/B");
    FolderRunSpool names(dir.Path(), false, {FolderRunSpool::TextForm::Kind::NameStatus, showAll, rootA, rootB});
    RunSpoolFixtureFolders(out, names.Stream());
    EXPECT_FALSE(names.Record());
    std::ostringstream lines;
    names.WriteText(lines);
    EXPECT_EQ(lines.str(), TwoWayCliText::RenderFolderNameStatus(*comparison, rootA, rootB, false));
    EXPECT_FALSE(lines.str().empty());
  }
}

TEST(SessionEntrySpool, AnEmptyRunGivesEmptyLists) {
  TempFolder dir;
  SessionEntrySpool spool(dir.Path());
  auto whole = SpoolTestRecord();
  whole.Container = std::make_shared<const ContainerSnapshot>();
  whole.Rows = std::make_shared<const std::vector<ComparisonRow>>();
  EXPECT_EQ(RecordText(SpoolTestRecord(), &spool), RecordText(whole, nullptr));
  EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

// A spool that cannot be written keeps its failure: the run goes on, and the
// record is not saved, without a trace in the result folder.
TEST(SessionEntrySpool, AFailureToSpoolSavesNoRecord) {
  TempFolder dir;
  const std::string result = dir / "20260102-030405-006-bcd9";
  fs::create_directory(result);
  SessionEntrySpool spool(dir / "gone");
  Ruvex::Core::Comparison::BookPairComparison pair;
  pair.NameA = "a.xlsx";
  EXPECT_NO_THROW(spool.AddFolderPair(pair));
  EXPECT_TRUE(spool.Failed());
  EXPECT_NO_THROW(spool.AddOutputPath("/o/a.xlsx"));

  const SessionRepository repository(dir.Path());
  const auto record = SpoolTestRecord();
  EXPECT_THROW(repository.Save(record, result, &spool), std::system_error);
  EXPECT_EQ(FilesIn(result), 0u);
  EXPECT_NO_THROW(RecipeWriter::TrySave(repository, record, result, &spool));
  EXPECT_EQ(FilesIn(result), 0u);
  EXPECT_THROW(RecordText(record, &spool), std::system_error);
}
