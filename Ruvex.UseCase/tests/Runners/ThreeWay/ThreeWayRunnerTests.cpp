// The three-way book, sheet and folder runners on the fixture triples of
// make_three_way_fixtures.py: result folders, logs, progress and the classes
// of files that are deleted, added or cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.UseCase/RunLog/LogText.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWaySheetComparisonRunner.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::ThreeWay::ThreeWayClass;
using Core::Comparison::ThreeWay::ThreeWayMissingReason;

// Runs the three-way book, sheet and folder runners on real workbooks and checks the files they
// write, their log text, their progress and the class given to each file. A run with an output
// path writes painted copies and a report into that folder, and one without it only compares. The
// folder tests build their O, A and B folders from fixture books and raw bytes, then look files up
// by name in the result.
std::string Triple(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/threeway/" + name; }

// Keeps every reported value in order, so a test can check the first, the last and that progress
// does not go back.
struct ProgressTrail final : Core::Common::IProgress {
  std::vector<double> values;
  void Report(double value) override { values.push_back(value); }
};

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted by their bytes to make them
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ThreeWayBookRunner, PaintsThreeCopiesAndLogsInOrder) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto o = Triple("o.xlsx"), a = Triple("a.xlsx"), b = Triple("b_conflict.xlsx");
  const auto out = folder / "20261217-230000-000-k7m2";
  LogText log;
  ProgressTrail progress;
  ThreeWayRunSettings settings;
  // LogText builds the full text from the entries as they arrive, so the test can compare the log
  // as one string.
  settings.Log = [&](const LogEntry& entry) { log.Apply(entry); };
  settings.Progress = &progress;
  const auto result = ThreeWayBookComparisonRunner::Run({o, a, b, ComparisonOptions(), out}, settings);
  // The report sorts first because after the shared ID the plain letter "r" has a lower byte than
  // the first UTF-8 byte of the bracket.
  EXPECT_EQ(NamesIn(out), (std::vector<std::string>{"【k7m2】report.xlsx", "【k7m2】【A】a.xlsx",
                                                    "【k7m2】【B】b_conflict.xlsx", "【k7m2】【O】o.xlsx"}));
  EXPECT_EQ(result.Painted, (ThreeWayPainted{out + "/【k7m2】【O】o.xlsx", out + "/【k7m2】【A】a.xlsx",
                                             out + "/【k7m2】【B】b_conflict.xlsx"}));
  // The flat list gives the painted paths in the order O, A, B and leaves out the report.
  EXPECT_EQ(result.OutputPaths, (std::vector<std::string>{*result.Painted.O, *result.Painted.A, *result.Painted.B}));
  EXPECT_EQ(result.ReportPath, out + "/【k7m2】report.xlsx");
  // One string fixes the order of the sections: inputs, sheet marks, overall result, painted
  // copies, report, and last the ID taken from the folder name.
  EXPECT_EQ(*log.Text(),
            "Starting book comparison.\n"
            "O: " +
                o + "\nA: " + a + "\nB: " + b +
                "\n\n"
                "Comparing worksheets…\n"
                "  O:[Data]  A:[Data]  B:[Data]  {AB changed (conflict)}\n"
                "\n"
                "Book comparison result: {AB changed (conflict)}\n"
                "\n"
                "Highlighting differences and saving…\n"
                "  " +
                *result.Painted.O + "\n  " + *result.Painted.A + "\n  " + *result.Painted.B +
                "\n\n"
                "Writing the comparison report…\n"
                "  " +
                *result.ReportPath +
                "\n\n"
                "Done. Comparison ID: k7m2");
  EXPECT_EQ(progress.values.front(), 0.1);
  EXPECT_EQ(progress.values.back(), 1.0);
  // Equal neighbours pass, so a step may report the same value twice, but not a lower one.
  EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
}

TEST(ThreeWayBookRunner, CompareOnlyWritesNothing) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  LogText log;
  ProgressTrail progress;
  ThreeWayRunSettings settings;
  settings.Log = [&](const LogEntry& entry) { log.Apply(entry); };
  settings.Progress = &progress;
  // The missing output path makes this a comparison only. B is a book that does not differ from O,
  // so A alone counts as changed.
  const auto result = ThreeWayBookComparisonRunner::Run(
      {Triple("o.xlsx"), Triple("a.xlsx"), Triple("same.xlsx"), ComparisonOptions(), std::nullopt}, settings);
  EXPECT_TRUE(result.OutputPaths.empty());
  EXPECT_FALSE(result.ReportPath);
  EXPECT_EQ(result.Painted, ThreeWayPainted{});
  EXPECT_EQ(Core::Comparison::ThreeWay::ThreeWayMarks::Of(*result.Comparison).Any(), true);
  // Without an output folder there is no ID, so the log ends with a bare "Done."
  EXPECT_TRUE(log.Text()->ends_with("Book comparison result: {A changed}\n\nDone.")) << *log.Text();
  EXPECT_EQ(progress.values.front(), 0.1);
  EXPECT_EQ(progress.values.back(), 1.0);
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  // The two halves carry O as their side A.
  ASSERT_TRUE(result.Comparison->OA && result.Comparison->OB);
  // O differs from A but not from B, which agrees with the result {A changed} in the log.
  EXPECT_TRUE(result.Comparison->OA->HasDiff());
  EXPECT_FALSE(result.Comparison->OB->HasDiff());
}

TEST(ThreeWaySheetRunner, ReadsEachBookOnceAndNamesMissingSheets) {
  Testing::LanguageScope english("en");
  Testing::TempFolder folder;
  const auto out = folder / "20261217-230000-000-s3ht";
  const ThreeWaySheets sheets{Triple("o.xlsx"), "Data", Triple("a.xlsx"), "Data", Triple("b.xlsx"), "Data"};
  const auto result = ThreeWaySheetComparisonRunner::Run(sheets, ComparisonOptions(), out, {});
  EXPECT_EQ(result.Comparison.NameO, "Data");
  EXPECT_TRUE(result.Comparison.NamesChosen);
  ASSERT_TRUE(result.Book);
  // Only the chosen sheets are compared, so the book result holds a single entry.
  EXPECT_EQ(result.Book->Sheets.size(), 1u);
  // Three painted copies and the report.
  EXPECT_EQ(NamesIn(out).size(), 4u);
  EXPECT_TRUE(result.Painted.O && result.Painted.A && result.Painted.B);

  auto missing = sheets;
  // Differs from the real name only in case. Sheet names are matched exactly, and the exception
  // offers "Data" as a candidate.
  missing.SheetB = "data";
  try {
    ThreeWaySheetComparisonRunner::Run(missing, ComparisonOptions(), folder / "20261217-230000-000-m1ss", {});
    FAIL() << "a missing sheet must fail";
  } catch (const Excel::SheetNotFoundException& e) {
    EXPECT_EQ(e.SheetName(), "data");
    ASSERT_TRUE(e.Candidates());
    EXPECT_EQ(*e.Candidates(), std::vector<std::string>{"Data"});
  }
  // O and A are the same sheet of the same book, which is refused as a mistake by the user.
  EXPECT_THROW(
      ThreeWaySheetComparisonRunner::Run({Triple("o.xlsx"), "Data", Triple("o.xlsx"), "Data", Triple("b.xlsx"), "Data"},
                                         ComparisonOptions(), out, {}),
      Core::Common::UserSideException);
}

// Three folders built in a temporary folder from the fixture books.
struct FolderTriple {
  // Must stay the first member: the three paths below are built from it, and members are
  // initialised in the order they are declared.
  Testing::TempFolder root;
  std::string O = root / "o", A = root / "a", B = root / "b";
  FolderTriple() {
    for (const auto* side : {&O, &A, &B}) fs::create_directories(*side);
  }
  // The side is the subfolder's name, "o", "a" or "b", not one of the paths above. Copying onto an
  // existing file throws, so a name can be put only once on each side.
  void Put(const std::string& side, const std::string& name, const std::string& fixture) const {
    fs::copy_file(Triple(fixture), root / (side + "/" + name));
  }
  // Writes the bytes unchanged, which lets a test make an .xlsx file that is no workbook.
  void Write(const std::string& side, const std::string& name, const std::string& bytes) const {
    std::ofstream(root / (side + "/" + name), std::ios::binary) << bytes;
  }
};

// Finds the first file that has this name on any side. The reference points into the result, which
// must outlive it. An unknown name throws with that name, so a wrong lookup ends the test.
const Core::Comparison::ThreeWay::ThreeWayFileComparison& FileNamed(const ThreeWayFolderComparisonResult& result,
                                                                    const std::string& name) {
  for (const auto& file : *result.Comparison->Files)
    if (file.NameO == name || file.NameA == name || file.NameB == name) return file;
  throw std::out_of_range(name);
}

TEST(ThreeWayFolderRunner, EmptyFoldersStillGetRootsAndReport) {
  Testing::LanguageScope english("en");
  FolderTriple triple;
  ProgressTrail progress;
  const auto out = triple.root / "20261217-230000-000-b4kz";
  ThreeWayFolderComparisonRunner::Settings settings;
  settings.Progress = &progress;
  const auto result =
      ThreeWayFolderComparisonRunner::Run({triple.O, triple.A, triple.B, ComparisonOptions(), out}, settings);
  EXPECT_TRUE(result.Comparison->Files->empty());
  EXPECT_TRUE(result.Comparison->Dirs->empty());
  EXPECT_FALSE(Core::Comparison::ThreeWay::ThreeWayMarks::Of(*result.Comparison).Any());
  // Straight to the end: no file moves it before.
  EXPECT_FALSE(progress.values.empty());
  // The check for an empty list above is needed because all_of is true when there are no values.
  EXPECT_TRUE(std::all_of(progress.values.begin(), progress.values.end(), [](double v) { return v == 1.0; }));
  // Each side gets a root named after its source folder even with nothing to put in it. Only the
  // report carries the ID.
  EXPECT_EQ(NamesIn(out), (std::vector<std::string>{"【A】a", "【B】b", "【O】o", "【b4kz】report.xlsx"}));
}

TEST(ThreeWayFolderRunner, ClassesOfDeletedAddedAndUnreadableFiles) {
  FolderTriple triple;
  triple.Put("o", "gone.xlsx", "o.xlsx");  // deleted in A, kept unchanged in B
  triple.Put("b", "gone.xlsx", "o.xlsx");
  triple.Put("o", "only.xlsx", "o.xlsx");            // deleted on both sides
  triple.Write("a", "twin.xlsx", "not a workbook");  // identical additions: never read
  triple.Write("b", "twin.xlsx", "not a workbook");
  triple.Write("a", "pair.xlsx", "not a workbook A");  // different additions that cannot be read
  triple.Write("b", "pair.xlsx", "not a workbook B");
  triple.Put("o", "broken.xlsx", "o.xlsx");  // B's copy cannot be read
  triple.Put("a", "broken.xlsx", "a.xlsx");
  triple.Write("b", "broken.xlsx", "garbage");
  const auto out = triple.root / "20261217-230000-000-k7m2";
  const auto result = ThreeWayFolderComparisonRunner::Run({triple.O, triple.A, triple.B, ComparisonOptions(), out}, {});

  const auto& gone = FileNamed(result, "gone.xlsx");
  // B still has O's book unchanged, so the deletion is A's change alone and is no conflict.
  EXPECT_EQ(gone.Presence, ThreeWayClass::A);
  ASSERT_TRUE(gone.Missing);
  EXPECT_EQ(gone.Missing->Reason, ThreeWayMissingReason::BookDeleted);
  // Both sides made the same change, so they agree and the file counts as Same.
  EXPECT_EQ(FileNamed(result, "only.xlsx").Presence, ThreeWayClass::Same);
  const auto& twin = FileNamed(result, "twin.xlsx");
  // Equal bytes settle the matter. These files are not workbooks, yet no error is recorded.
  EXPECT_EQ(twin.Presence, ThreeWayClass::Same);
  EXPECT_FALSE(twin.Error);
  const auto& pair = FileNamed(result, "pair.xlsx");
  // The bytes differ and neither file can be read, so a conflict is assumed but marked as
  // unverified, with the error kept.
  EXPECT_EQ(pair.Presence, ThreeWayClass::ConflictUnverified);
  EXPECT_TRUE(pair.Error);
  const auto& broken = FileNamed(result, "broken.xlsx");
  // B's copy may or may not hold changes, so its state is unknown. Only B is listed as unread,
  // since O and A could be opened.
  EXPECT_EQ(broken.Unreadable, ThreeWayClass::BUnknown);
  ASSERT_TRUE(broken.Missing);
  EXPECT_EQ(broken.Missing->Reason, ThreeWayMissingReason::BookUnreadable);
  ASSERT_TRUE(broken.UnreadSides);
  EXPECT_EQ(*broken.UnreadSides, std::vector<char>{'B'});

  // Triples in O first, by name: broken, gone, only; then A's additions.
  std::vector<std::string> order;
  // Falls back to A's name for files that O lacks. That covers both additions here, as each of
  // them exists in A.
  for (const auto& file : *result.Comparison->Files) order.push_back(file.NameO.value_or(file.NameA.value_or("")));
  EXPECT_EQ(order, (std::vector<std::string>{"broken.xlsx", "gone.xlsx", "only.xlsx", "pair.xlsx", "twin.xlsx"}));
  // gone.xlsx: O and B painted, nothing for A; broken.xlsx: B copied as it is.
  EXPECT_TRUE(fs::exists(out + "/【O】o/【k7m2】【O-2】gone.xlsx"));
  // The number is the file's place in the result list: broken.xlsx is 1 and gone.xlsx is 2, the
  // same on each side.
  EXPECT_TRUE(fs::exists(out + "/【B】b/【k7m2】【B-2】gone.xlsx"));
  EXPECT_FALSE(fs::exists(out + "/【A】a/【k7m2】【A-2】gone.xlsx"));
  std::ifstream copied(out + "/【B】b/【k7m2】【B-1】broken.xlsx", std::ios::binary);
  // The unreadable book reaches the output byte for byte, under the same kind of name as a painted
  // copy.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "garbage");
}

TEST(ThreeWayFolderRunner, LogsEachTripleWithItsMark) {
  Testing::LanguageScope english("en");
  LogText log;
  ThreeWayFolderComparisonRunner::Settings settings;
  settings.Log = [&](const LogEntry& entry) { log.Apply(entry); };
  const auto o = Triple("o"), a = Triple("a"), b = Triple("b");
  ThreeWayFolderComparisonRunner::Run({o, a, b, ComparisonOptions(), std::nullopt}, settings);
  // Each triple has one line with its mark: gone.xlsx is missing only in A, and new.xlsx exists
  // only in B. The single conflict in book.xlsx is enough for the folder result to mention
  // conflicts.
  EXPECT_EQ(*log.Text(),
            "Starting folder comparison.\n"
            "O: " +
                o + "\nA: " + a + "\nB: " + b +
                "\n\n"
                "Comparing files…\n"
                "  O:[book.xlsx]  A:[book.xlsx]  B:[book.xlsx]  {AB changed (conflict)}\n"
                "  O:[gone.xlsx]  A:(none)  B:[gone.xlsx]  {A deleted}\n"
                "  O:[kept.xlsx]  A:[kept.xlsx]  B:[kept.xlsx]  {unchanged}\n"
                "  O:(none)  A:(none)  B:[new.xlsx]  {B added}\n"
                "\n"
                "Folder comparison result: {AB changed (has conflicts)}\n"
                "\n"
                "Done.");
}

TEST(ThreeWayFolderRunner, SameFileComparesBytes) {
  Testing::TempFolder folder;
  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is returned.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  };
  const std::string big(200000, 'x');
  EXPECT_TRUE(ThreeWayFolderComparisonRunner::SameFile(write("a", big), write("b", big)));
  // Both files are 200000 bytes long and differ only in the last one: 199999 times "x", then "y".
  // Comparing lengths or just the start would call them equal.
  EXPECT_FALSE(ThreeWayFolderComparisonRunner::SameFile(write("c", big), write("d", big.substr(1) + "y")));
  // The shorter file is a prefix of the longer one, 2 bytes against 3, and still does not match.
  EXPECT_FALSE(ThreeWayFolderComparisonRunner::SameFile(write("e", "ab"), write("f", "abc")));
  EXPECT_TRUE(ThreeWayFolderComparisonRunner::SameFile(write("g", ""), write("h", "")));
  // An empty file and a missing one are not the same, and the missing path gives false instead of
  // an exception.
  EXPECT_FALSE(ThreeWayFolderComparisonRunner::SameFile(folder / "g", folder / "missing"));
}

}  // namespace
}  // namespace Ruvex::UseCase
