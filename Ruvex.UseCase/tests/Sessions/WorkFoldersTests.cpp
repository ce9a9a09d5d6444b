/*
 * Checks how WorkFolders clears a work root: which entries count as result folders, which ids are
 * reported, and how many deleted records still had outputs elsewhere. The tests build small roots
 * on disk, run DeleteAll or HasOutputsOutside, and then look at both the returned counts and what
 * is left. A folder counts for outputs outside when it holds nothing but records and something
 * listed in its record still exists. Links are removed without touching their targets.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.UseCase/Platform/TreeRemoval.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

namespace {

// A result folder holding only its record, which lists `outputs`.
void RecordOnlyFolder(const std::string& folder, std::vector<std::string> outputs,
                      std::optional<std::string> report = std::nullopt, const std::string& id = "3kq9") {
  SessionRecord record;
  record.Id = id;
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(std::move(outputs));
  record.ReportPath = std::move(report);
  // The folder is given explicitly, so the root of the repository does not matter. Save creates
  // the folder if needed, and several callers rely on that.
  SessionRepository("/unused").Save(record, folder);
}

// Neither directory iteration nor the order of deletion is a fixed order, so lists are sorted
// before they are compared.
std::vector<std::string> SortedIds(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

// A root that does not exist is not an error: nothing is deleted and nothing has failed.
TEST(WorkFolders, MissingRootGivesAnEmptyCleanup) {
  TempFolder dir;
  const WorkFolderCleanup cleanup = WorkFolders::DeleteAll(dir / "missing");
  EXPECT_TRUE(cleanup.DeletedIds.empty());
  EXPECT_EQ(cleanup.FailedCount, 0);
  EXPECT_EQ(cleanup.OutsideCount, 0);
}

TEST(WorkFolders, DeleteAllRemovesOnlyResultFoldersAndCountsOutputsElsewhere) {
  TempFolder dir;
  const std::string root = dir / "work";
  const std::string elsewhere = dir / "elsewhere";
  fs::create_directories(root);
  fs::create_directories(elsewhere + "/painted");
  WriteText(elsewhere + "/report.xlsx", "report");

  // Outputs inside: deleted, not counted.
  fs::create_directory(root + "/20250101-120000-000-bcdf");
  // This one file is enough to stop the folder being record-only, so it is not counted even though
  // its record lists a painted folder that exists elsewhere.
  WriteText(root + "/20250101-120000-000-bcdf/【bcdf】【A】a.xlsx", "painted");
  RecordOnlyFolder(root + "/20250101-120000-000-bcdf", {elsewhere + "/painted"}, std::nullopt, "bcdf");
  // Only the record, its painted folder elsewhere still there: counted.
  RecordOnlyFolder(root + "/20250102-120000-000-3kq9", {elsewhere + "/painted"});
  // Only the record, its report elsewhere: counted.
  RecordOnlyFolder(root + "/20250103-120000-000-dfgh", {dir / "gone.xlsx"}, elsewhere + "/report.xlsx", "dfgh");
  // Only the record, whose outputs are gone: not counted.
  RecordOnlyFolder(root + "/20250104-120000-000-jkmn", {dir / "gone.xlsx"}, dir / "gone-report.xlsx", "jkmn");
  // Only sub-session records: not counted.
  fs::create_directory(root + "/20250105-120000-000-pqrs");
  WriteText(root + "/20250105-120000-000-pqrs/session-oa.json", "{}");
  WriteText(root + "/20250105-120000-000-pqrs/session-ob.json", "{}");
  // The older form: deleted, its 8 digits listed.
  fs::create_directory(root + "/20240101-120000-0a1b2c3d");
  // A result folder holding a link to a folder elsewhere: the link goes, its target stays.
  fs::create_directory(root + "/20250106-120000-000-tvwx");
  fs::create_directory_symlink(elsewhere, root + "/20250106-120000-000-tvwx/link");
  // A link named like a result folder: removed as a link, never followed.
  fs::create_directory(dir / "target");
  // This file and the record written next to it are looked for at the end; losing either would
  // mean the link had been followed.
  WriteText(dir / "target/keep.txt", "keep");
  RecordOnlyFolder(dir / "target", {elsewhere + "/painted"}, std::nullopt, "yz01");
  fs::create_directory_symlink(dir / "target", root + "/20250107-120000-000-yz01");
  // Left alone: other folders, loose files, and a file named like a result folder.
  fs::create_directory(root + "/logs");
  WriteText(root + "/logs/errors.log", "log");
  WriteText(root + "/notes.txt", "notes");
  // The name alone is not enough: a plain file that fits the pattern has to stay, and z999 must
  // not appear among the ids.
  WriteText(root + "/20250108-120000-000-z999", "a file");

  const WorkFolderCleanup cleanup = WorkFolders::DeleteAll(root);
  // The id is the last part of the folder name, such as 3kq9 from 20250102-120000-000-3kq9. The
  // folder reached by a link is listed as well, since the link itself was removed.
  EXPECT_EQ(SortedIds(cleanup.DeletedIds),
            (std::vector<std::string>{"0a1b2c3d", "3kq9", "bcdf", "dfgh", "jkmn", "pqrs", "tvwx", "yz01"}));
  EXPECT_EQ(cleanup.FailedCount, 0);
  // The two are 3kq9, whose painted folder still exists, and dfgh, whose copy is gone but whose
  // report remains: one existing output is enough.
  EXPECT_EQ(cleanup.OutsideCount, 2);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(SortedIds(left), (std::vector<std::string>{"20250108-120000-000-z999", "logs", "notes.txt"}));
  EXPECT_TRUE(fs::exists(root + "/logs/errors.log"));
  EXPECT_TRUE(fs::exists(elsewhere + "/painted"));
  EXPECT_TRUE(fs::exists(elsewhere + "/report.xlsx"));
  EXPECT_TRUE(fs::exists(dir / "target/keep.txt"));
  EXPECT_TRUE(fs::exists(dir / "target/session.json"));
}

// Two folders share the id 3kq9 and only one can be deleted. The id is then reported as one
// failure and not as deleted, although one of its folders is gone.
TEST(WorkFolders, AnIdWithAFolderThatCannotBeDeletedIsAFailure) {
  TempFolder dir;
  const std::string root = dir / "work";
  for (const char* name : {"20250101-120000-000-3kq9", "20250102-120000-000-3kq9", "20250103-120000-000-bcdf"})
    fs::create_directories(root + "/" + name);
  // The second argument replaces the deletion step, so a refusal can be staged for one folder
  // without relying on file permissions. The other folders are removed for real.
  const WorkFolderCleanup cleanup = WorkFolders::DeleteAll(root, [](const std::string& folder) {
    if (folder.ends_with("20250102-120000-000-3kq9"))
      throw std::system_error(std::make_error_code(std::errc::permission_denied));
    Platform::RemoveTree(folder);
  });
  EXPECT_EQ(cleanup.DeletedIds, std::vector<std::string>{"bcdf"});
  EXPECT_EQ(cleanup.FailedCount, 1);
  EXPECT_FALSE(fs::exists(root + "/20250101-120000-000-3kq9"));
  EXPECT_TRUE(fs::exists(root + "/20250102-120000-000-3kq9"));
}

TEST(WorkFolders, HasOutputsOutsideOnlyForRecordOnlyFolders) {
  TempFolder dir;
  WriteText(dir / "copy.xlsx", "copy");
  // The record is the only file in the folder and its listed copy exists, so both conditions hold.
  RecordOnlyFolder(dir / "a", {dir / "copy.xlsx"});
  EXPECT_TRUE(WorkFolders::HasOutputsOutside(dir / "a"));
  // It begins like a record name but ends in .bak, so it counts as other content and the folder is
  // no longer record-only.
  WriteText(dir / "a/session-extra.json.bak", "");  // not a record file name
  EXPECT_FALSE(WorkFolders::HasOutputsOutside(dir / "a"));
  fs::create_directory(dir / "empty");
  EXPECT_FALSE(WorkFolders::HasOutputsOutside(dir / "empty"));
  EXPECT_FALSE(WorkFolders::HasOutputsOutside(dir / "missing"));
  fs::create_directory(dir / "broken");
  // Cut-off JSON must give false rather than an exception, so one damaged record does not stop a
  // cleanup.
  WriteText(dir / "broken/session.json", "{");
  EXPECT_FALSE(WorkFolders::HasOutputsOutside(dir / "broken"));
}
