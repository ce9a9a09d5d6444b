/*
 * Runs two-way and three-way comparisons of real sample workbooks and folders and checks the
 * printed text, the exit code and the files left on disk. Each test works in its own CliSandbox,
 * so the folders found under its work root are the records of that test alone. Where a record
 * matters, the test lists the work root, insists on the expected number of folders and reads the
 * record back through SessionRepository. Tests with several runs in one sandbox depend on their
 * order, because a run that writes a record changes what the next listing finds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "ruvex/CompareCommand.h"
#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

namespace {
const std::string kCompareUsageHint =
    "The command syntax and the default exit code changed in v2.0.0. Run ruvex --help for usage.\n";
}

TEST(CompareCommand, TargetRefusals) {
  CliSandbox sandbox;
  // The files hold no workbook data: these refusals follow from the number, names and kinds of the
  // targets. B.XLSX also shows that the extension is matched without regard to case, as its pair
  // gets as far as the complaint about -r.
  sandbox.WriteFile("a.xlsx", "x");
  sandbox.WriteFile("B.XLSX", "x");
  sandbox.WriteFile("a.txt", "x");
  sandbox.WriteFile("b.csv", "x");
  std::filesystem::create_directories(sandbox / "dir");
  const auto a = sandbox / "a.xlsx";
  struct Case {
    std::vector<std::string> Words;
    std::string Err;
  } cases[] = {
      {{a},
       "Specify two targets to compare (three for a 3-way comparison), all files or all folders.\n" +
           kCompareUsageHint},
      {{a, a, a, a},
       "Specify two targets to compare (three for a 3-way comparison), all files or all folders.\n" +
           kCompareUsageHint},
      {{a, a, a, "--base", a},
       "--base cannot be combined with three targets (specify O in one way only).\n" + kCompareUsageHint},
      {{a, "--base", a}, "With --base, specify two targets to compare (A and B).\n" + kCompareUsageHint},
      {{"/no/x.xlsx", "/no/y.xlsx"},
       "The specified file or folder was not found: /no/x.xlsx\nThe specified file or folder was not found: "
       "/no/y.xlsx\n"},
      {{sandbox / "a.txt", sandbox / "b.csv"},
       "Only Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) can be compared: " + (sandbox / "a.txt") +
           "\nOnly Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) can be compared: " + (sandbox / "b.csv") +
           "\n"},
      {{a, sandbox / "dir"},
       "A and B must both be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or both be folders.\n"},
      {{a, sandbox / "B.XLSX", "-r"}, "-r can only be used when comparing folders.\n" + kCompareUsageHint},
  };
  // The whole of standard error is compared, so the table also fixes how many messages appear: two
  // missing paths or two wrong extensions give one line each. The usage hint follows only where
  // the command line itself was wrong, not where a file was.
  for (const auto& c : cases) {
    const auto run = RunCli(sandbox, c.Words, "en");
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
  // None of the refused runs may leave a work folder behind.
  EXPECT_FALSE(std::filesystem::exists(sandbox.WorkRoot()));
}

TEST(CompareCommand, ExitCodeOfTwoWayMarks) {
  using Ruvex::Cli::CompareCommand;
  using Ruvex::Core::Comparison::TwoWayContent;
  using Ruvex::Core::Comparison::TwoWayNaming;
  Ruvex::Cli::CliArgs args;
  // Without --exit-code a difference still gives 0. With it, a possible difference counts like a
  // certain one, and a differing name is enough even when the content is the same.
  EXPECT_EQ(CompareCommand::Exit(args, {TwoWayContent::Differs, TwoWayNaming::Same}), 0);
  args.ExitCode = true;
  EXPECT_EQ(CompareCommand::Exit(args, {TwoWayContent::Same, TwoWayNaming::Same}), 0);
  EXPECT_EQ(CompareCommand::Exit(args, {TwoWayContent::MaybeDiffers, TwoWayNaming::Same}), 1);
  EXPECT_EQ(CompareCommand::Exit(args, {TwoWayContent::Same, TwoWayNaming::NameDiffers}), 1);
}

namespace {
const std::string kSampleOld = std::string(RUVEX_SOURCE_DIR) + "/samples/budget-2024.xlsx";
const std::string kSampleNew = std::string(RUVEX_SOURCE_DIR) + "/samples/budget-2025.xlsx";
}  // namespace

TEST(CompareCommand, WorkbooksPrintTheReportAndSetTheExitCode) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {kSampleOld, kSampleNew, "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("A: " + kSampleOld + "\nB: " + kSampleNew + "\n\nBook comparison result: {", 0), 0u)
      << run.Out;
  EXPECT_EQ(run.Out.find("Comparison ID"), std::string::npos);
  // --no-output-files also suppresses the session record, so the work root is never made.
  EXPECT_FALSE(std::filesystem::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox, {kSampleOld, kSampleNew, "--no-output-files", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 1);
  // The second path reaches the same file by a detour through "..". It must be recognised as the
  // same workbook although the two texts differ.
  run = RunCli(sandbox, {kSampleOld, std::string(RUVEX_SOURCE_DIR) + "/samples/../samples/budget-2024.xlsx"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err, "Cannot compare a workbook with itself.\n");
  EXPECT_EQ(run.Out, "");
  run = RunCli(sandbox, {kSampleOld, kSampleNew, "-q"}, "en");
  // -q gives 1 for a difference without --exit-code on the line, and prints nothing.
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "");
  run = RunCli(sandbox, {kSampleOld, kSampleNew, "--name-status", "--no-output-files"}, "en");
  // The comparison is with the whole output: a pair of workbooks gives one line, without the A and
  // B header of the full report.
  EXPECT_EQ(run.Out, "Book  A:[" + kSampleOld + "]  B:[" + kSampleNew + "]  {differs}\n");
}

TEST(CompareCommand, OutputsAndTheSessionRecord) {
  CliSandbox sandbox;
  const auto run = RunCli(sandbox, {kSampleOld, kSampleNew, "-o", sandbox / "out"}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("\nComparison ID: "), std::string::npos);
  EXPECT_NE(run.Out.find("\nHighlighted workbooks:\n  " + (sandbox / "out/")), std::string::npos) << run.Out;
  std::vector<std::filesystem::path> records;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.WorkRoot())) records.push_back(entry.path());
  // Must stop the test on failure, as records[0] is used below.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(records[0] / "session.json"));
  // With -o the record stays under the work root and the outputs go to a folder of the same name
  // under out.
  EXPECT_TRUE(std::filesystem::is_directory(sandbox / ("out/" + records[0].filename().string())));
  EXPECT_TRUE(run.Opened.empty());
}

TEST(CompareCommand, TheSessionRecordKeepsTheFullPathsOfTheSources) {
  CliSandbox sandbox;
  // Typed with "." and ".." steps, one of them relative to the current folder.
  const std::string typedA = std::string(RUVEX_SOURCE_DIR) + "/samples/./../samples//budget-2024.xlsx";
  const std::string typedB = std::filesystem::relative(kSampleNew).string();
  // Guards the test's own premise: the current folder must not contain the samples, or the
  // relative path would have no leading ".." and the case would prove nothing.
  ASSERT_EQ(typedB.rfind("..", 0), 0u) << typedB;
  const auto run = RunCli(sandbox, {typedA, typedB}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::vector<std::filesystem::path> records;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.WorkRoot())) records.push_back(entry.path());
  ASSERT_EQ(records.size(), 1u);
  const auto record = Ruvex::UseCase::SessionRepository::TryReadRecipe(records[0].string());
  ASSERT_TRUE(record);
  // The samples' plain full paths are expected, so the ".", ".." and doubled slash of the typed
  // form have to be gone from the record.
  EXPECT_EQ(record->SrcA, kSampleOld);
  EXPECT_EQ(record->SrcB, kSampleNew);
}

TEST(CompareCommand, AnOutputFolderTypedWithDotDotIsShownAndRecordedInFull) {
  namespace fs = std::filesystem;
  CliSandbox sandbox;
  // Relative to the current folder, with a ".." step of its own.
  const std::string typed = (fs::relative(sandbox.Path()) / "sub" / ".." / "out").string();
  ASSERT_NE(typed.find(".."), std::string::npos);
  // The typed path leads to this same folder: from the sandbox, sub/../out is out. Everything
  // shown or recorded must use this form.
  const std::string out = sandbox / "out";
  const std::string threeWay = std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/fixtures/threeway/";
  const std::vector<std::string> twoWay = {kSampleOld, kSampleNew};
  const std::vector<std::string> triple = {threeWay + "o.xlsx", threeWay + "a.xlsx", threeWay + "b.xlsx"};
  for (const auto& targets : {twoWay, triple}) {
    // Each round starts without earlier results, so that exactly one record is found after it.
    fs::remove_all(sandbox.WorkRoot());
    fs::remove_all(out);
    std::vector<std::string> words = targets;
    words.insert(words.end(), {"-o", typed});
    const auto run = RunCli(sandbox, words, "en");
    ASSERT_EQ(run.Code, 0) << run.Err;
    // No ".." may appear anywhere in the output, not just in the list of written files.
    EXPECT_EQ(run.Out.find(".."), std::string::npos) << run.Out;
    std::vector<fs::path> records;
    for (const auto& entry : fs::directory_iterator(sandbox.WorkRoot())) records.push_back(entry.path());
    ASSERT_EQ(records.size(), 1u);
    const auto record = Ruvex::UseCase::SessionRepository::TryReadRecipe(records[0].string());
    ASSERT_TRUE(record);
    // The closing slash makes the prefix test strict: a path in a sibling folder whose name merely
    // starts the same way does not pass.
    const std::string folder = out + "/" + records[0].filename().string() + "/";
    ASSERT_TRUE(record->OutputPaths);
    // One highlighted workbook is recorded per target: two for a pair, three for a three-way
    // comparison.
    EXPECT_EQ(record->OutputPaths->size(), targets.size());
    for (const auto& path : *record->OutputPaths) EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
    ASSERT_TRUE(record->ReportPath);
    EXPECT_EQ(record->ReportPath->rfind(folder, 0), 0u) << *record->ReportPath;
    EXPECT_NE(run.Out.find("Comparison report:\n  " + *record->ReportPath + "\n"), std::string::npos) << run.Out;
    // The three-way record also names the painted workbook of each side, and these paths must be
    // full ones too.
    if (targets.size() == 3) {
      ASSERT_TRUE(record->Painted);
      for (const auto& side : {record->Painted->O, record->Painted->A, record->Painted->B}) {
        ASSERT_TRUE(side);
        EXPECT_EQ(side->rfind(folder, 0), 0u) << *side;
      }
    }
  }
}

// One taken ID lies under the work root and the other under the output folder, so both places have
// to be searched. The draws give bbbb and cccc, which are taken, and then dddd, which is free.
TEST(CompareCommand, ANewComparisonTakesNoIdThatAResultFolderHas) {
  namespace fs = std::filesystem;
  CliSandbox sandbox;
  fs::create_directories(sandbox.WorkRoot() + "/20250101-120000-000-bbbb");
  fs::create_directories(sandbox / "out/20250101-120000-000-cccc");
  // Shared between the generator and the test, so that the number of draws can be checked after
  // the run.
  auto next = std::make_shared<int>(0);
  const auto bound = Ruvex::Core::Common::ComparisonId::DrawFrom([next] {
    static const char* const ids[] = {"bbbb", "cccc", "dddd"};
    // The index stops at 2, so further draws repeat dddd and do not run past the array, while the
    // counter goes on and would show them.
    return std::string(ids[std::min((*next)++, 2)]);
  });
  const auto run = RunCli(sandbox, {kSampleOld, kSampleNew, "-o", sandbox / "out"}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("\nComparison ID: dddd\n"), std::string::npos) << run.Out;
  EXPECT_EQ(*next, 3);
  std::vector<std::string> records;
  for (const auto& entry : fs::directory_iterator(sandbox.WorkRoot())) records.push_back(entry.path().filename());
  // A directory listing has no set order. The names begin with the date, so after sorting the
  // folder from 2025-01-01 comes first and the new one second.
  std::sort(records.begin(), records.end());
  // The folder with cccc lies under out and is not counted here: only bbbb and dddd remain.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[1].ends_with("-dddd")) << records[1];
  // `ruvex open` of the older ID still opens the older comparison, which has no outputs.
  EXPECT_EQ(RunCli(sandbox, {"open", "bbbb"}, "en").Code, 2);
}

TEST(CompareCommand, ARecordBegunWhilePaintingEqualsOneSavedAtTheEnd) {
  // Outputs in the result folder: the record is begun while the copies are
  // painted. Outputs elsewhere: its result folder is made only at the end,
  // and the record is saved there in one step.
  CliSandbox sandbox;
  std::vector<Ruvex::UseCase::SessionRecord> records;
  for (const bool elsewhere : {false, true}) {
    std::vector<std::string> args = {kSampleOld, kSampleNew};
    if (elsewhere) args.insert(args.end(), {"-o", sandbox / "out"});
    const auto run = RunCli(sandbox, args, "en");
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.WorkRoot())) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    auto record = Ruvex::UseCase::SessionRepository::TryReadRecipe(folders[0].string());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->OutputPaths->size(), 2u);
    EXPECT_TRUE(record->ReportPath);
    // These fields differ between two runs in any case: ID, output paths, report path and time.
    // They are checked above as far as needed and then cleared, so that the comparison at the end
    // covers the rest of the record.
    record->Id.reset();
    record->OutputPaths = nullptr;
    record->ReportPath.reset();
    record->SavedAtUtc = {};
    records.push_back(*record);
    // Makes room for the second round, which again expects a single folder.
    std::filesystem::remove_all(sandbox.WorkRoot());
  }
  // Two records without sheets or rows would also be equal, so the first must be shown to hold
  // some.
  EXPECT_FALSE(records[0].Sheets->empty());
  EXPECT_FALSE(records[0].Rows->empty());
  EXPECT_EQ(Ruvex::UseCase::SessionFile::ToText(records[0]), Ruvex::UseCase::SessionFile::ToText(records[1]));
}

namespace {
// A: same, edited, onlyA and sub/deep; B: same, edited (new values), onlyB and sub/deep.
void MakeCliFolderPair(const CliSandbox& sandbox) {
  namespace fs = std::filesystem;
  // Creating A/sub and B/sub makes A and B as well, which the copies below need.
  for (const char* side : {"A", "B"}) fs::create_directories(sandbox / (std::string(side) + "/sub"));
  fs::copy_file(kSampleOld, sandbox / "A/same.xlsx");
  fs::copy_file(kSampleOld, sandbox / "B/same.xlsx");
  fs::copy_file(kSampleOld, sandbox / "A/edited.xlsx");
  fs::copy_file(kSampleNew, sandbox / "B/edited.xlsx");
  fs::copy_file(kSampleOld, sandbox / "A/onlyA.xlsx");
  fs::copy_file(kSampleNew, sandbox / "B/onlyB.xlsx");
  fs::copy_file(kSampleOld, sandbox / "A/sub/deep.xlsx");
  fs::copy_file(kSampleNew, sandbox / "B/sub/deep.xlsx");
}

std::vector<std::filesystem::path> CliResultFolders(const CliSandbox& sandbox) {
  std::vector<std::filesystem::path> folders;
  // A run that writes no record makes no work root, and iterating over a missing folder would
  // throw. It counts as no results.
  if (!std::filesystem::exists(sandbox.WorkRoot())) return folders;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.WorkRoot())) folders.push_back(entry.path());
  return folders;
}
}  // namespace

TEST(CompareCommand, FoldersCompareTopLevelOnly) {
  CliSandbox sandbox;
  MakeCliFolderPair(sandbox);
  const auto a = sandbox / "A", b = sandbox / "B";
  auto run = RunCli(sandbox, {a, b, "--no-output-files", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_EQ(run.Out.rfind("A: " + a + "\nB: " + b + "\n\n", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("edited.xlsx"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("onlyA.xlsx"), std::string::npos);
  EXPECT_NE(run.Out.find("onlyB.xlsx"), std::string::npos);
  // Without -r the pair in sub is not mentioned at all, although its workbooks differ.
  EXPECT_EQ(run.Out.find("deep.xlsx"), std::string::npos);
  EXPECT_EQ(run.Out.find("Comparison ID"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox, {a, b, "--name-status", "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The short listing has no header and leaves out pairs that are equal, so same.xlsx is absent
  // while edited.xlsx is listed.
  EXPECT_EQ(run.Out.find("A: "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("edited.xlsx"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("same.xlsx"), std::string::npos) << run.Out;

  // A folder compared with itself is refused with 2, as a workbook is, and nothing goes to
  // standard output.
  run = RunCli(sandbox, {a, a}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(run.Err.empty());

  run = RunCli(sandbox, {a, b, "-q"}, "en");
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "");
  const auto records = CliResultFolders(sandbox);
  // The single record comes from the -q run: two of the earlier runs had --no-output-files and the
  // third was refused. Quiet mode therefore silences the text but still saves the record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(records[0] / "session.json"));
}

TEST(CompareCommand, TreesWithOutputsAndSessionRecord) {
  CliSandbox sandbox;
  MakeCliFolderPair(sandbox);
  const auto a = sandbox / "A", b = sandbox / "B";
  // --open-books does not start a program here: RunCli's opener only notes the paths in
  // run.Opened.
  auto run = RunCli(sandbox, {a, b, "-r", "-o", sandbox / "out", "--open-books"}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("A: " + a + "\nB: " + b + "\n\n", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("deep.xlsx"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\nComparison ID: "), std::string::npos) << run.Out;
  const auto records = CliResultFolders(sandbox);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(records[0] / "session.json"));
  const auto outputs = sandbox / ("out/" + records[0].filename().string());
  EXPECT_TRUE(std::filesystem::is_directory(outputs));
  // The loop below would pass on an empty list, so at least one opened path is required first.
  ASSERT_FALSE(run.Opened.empty());
  // What is opened must be the outputs of this run, not the source folders.
  for (const auto& opened : run.Opened) EXPECT_EQ(opened.rfind(outputs, 0), 0u) << opened;

  // With -r the short listing reaches the pair in sub as well, and --exit-code turns the
  // differences into 1.
  run = RunCli(sandbox, {a, b, "-r", "--name-status", "--no-output-files", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_NE(run.Out.find("deep.xlsx"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("A: "), std::string::npos) << run.Out;
}
