/*
 * Compares an original O with two changed versions A and B, through RunCli on copied fixtures, and
 * checks the printed report, the exit code and what is left on disk. CopyTriples supplies the
 * inputs, ResultFolders finds what a run wrote under the work root, and FileNames turns a result
 * folder into a sorted list. Tests that write outputs take the comparison ID from the folder name
 * and build the expected names and texts from it. The last test starts the program as a separate
 * process, since it may need another user's rights.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "ruvex/CompareCommand.h"
#include "ruvex/tests/CliTestSupport.h"

namespace fs = std::filesystem;
using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;
using Ruvex::UseCase::ComparisonKind;
using Ruvex::UseCase::SessionRepository;

namespace {

// The triples of make_three_way_fixtures.py, copied into the sandbox as "3w".
std::string CopyTriples(const CliSandbox& sandbox) {
  // Working on a copy lets a test change folder modes without touching the source tree. The target
  // does not exist yet, so the recursive copy creates it.
  const auto target = sandbox / "3w";
  fs::copy(std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/fixtures/threeway", target,
           fs::copy_options::recursive);
  return target;
}

std::vector<fs::path> ResultFolders(const CliSandbox& sandbox) {
  std::vector<fs::path> folders;
  // A run without outputs leaves no work root, and a directory_iterator on a missing folder would
  // throw, so that case gives an empty list.
  if (!fs::exists(sandbox.WorkRoot())) return folders;
  for (const auto& entry : fs::directory_iterator(sandbox.WorkRoot())) folders.push_back(entry.path());
  return folders;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  // The walk yields folders as well as files, so an expected list must name both. Its order is
  // unspecified, hence the sort before returning.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ThreeWayCompare, WorkbookTextsAndExitCodes) {
  CliSandbox sandbox;
  const auto dir = CopyTriples(sandbox);
  const auto o = dir + "/o.xlsx", a = dir + "/a.xlsx", b = dir + "/b_conflict.xlsx";
  auto run = RunCli(sandbox, {o, a, b, "--no-output-files", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 3) << run.Err;
  // "(4|5)" is the gap between rows 4 and 5, where A has its added row 5. B2 went from 100 to 150
  // in A and to 120 in B, two different values for one cell, which makes the cell, its sheet and
  // the book a conflict.
  EXPECT_EQ(run.Out, "O: " + o + "\nA: " + a + "\nB: " + b +
                         "\n\n"
                         "Book comparison result: {AB changed (conflict)}\n"
                         "\n"
                         "Sheet  O:[Data]  A:[Data]  B:[Data]  {AB changed (conflict)}\n"
                         "  Row  O:(4|5)  A:5  B:(4|5)  {A added}\n"
                         "  Cell  O:B2='100'  A:B2='150'  B:B2='120'  {AB changed (conflict)}\n");
  EXPECT_EQ(run.Err, "");
  // Not even the work root may appear when outputs are switched off.
  EXPECT_FALSE(fs::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox, {o, a, b, "--no-output-files"}, "ja");
  // The same conflict gives 0 here because --exit-code was left out; the language has no part in
  // it.
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "O: " + o + "\nA: " + a + "\nB: " + b +
                         "\n\n"
                         "ブックの比較結果: {AB変更 (競合)}\n"
                         "\n"
                         "シート  O:[Data]  A:[Data]  B:[Data]  {AB変更 (競合)}\n"
                         "  行  O:(4|5)  A:5  B:(4|5)  {A追加}\n"
                         "  セル  O:B2='100'  A:B2='150'  B:B2='120'  {AB変更 (競合)}\n");

  // In the first case --base names O, so the two plain words are A and B. The unchanged triple
  // prints nothing under --name-status until --show-all-pairs is added. The last case has -q
  // without --exit-code and still returns 3, so -q turns the result codes on by itself.
  struct Case {
    std::vector<std::string> Words;
    int Code;
    std::string Out;
  } cases[] = {
      // Changes on one side only: 1.
      {{a, "--base", o, dir + "/same.xlsx", "--name-status", "--exit-code", "--no-output-files"},
       1,
       "Book  O:[" + o + "]  A:[" + a + "]  B:[" + dir + "/same.xlsx]  {A changed}\n"},
      // Nothing changed: 0, and name-status lists nothing.
      {{o, dir + "/same.xlsx", dir + "/same2.xlsx", "--name-status", "--exit-code", "--no-output-files"}, 0, ""},
      {{o, dir + "/same.xlsx", dir + "/same2.xlsx", "--name-status", "--show-all-pairs", "--no-output-files"},
       0,
       "Book  O:[" + o + "]  A:[" + dir + "/same.xlsx]  B:[" + dir + "/same2.xlsx]  {unchanged}\n"},
      // Both sides changed the sheet, each its own cell: the sheet conflicts.
      {{o, a, dir + "/b.xlsx", "-q", "--no-output-files"}, 3, ""},
  };
  for (const auto& c : cases) {
    run = RunCli(sandbox, c.Words, "en");
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
  }
}

TEST(ThreeWayCompare, RefusalsOfThreeTargets) {
  CliSandbox sandbox;
  const auto dir = CopyTriples(sandbox);
  const auto o = dir + "/o.xlsx";
  // The first case mixes a file with folders. The second also repeats o.xlsx as O and A, yet is
  // reported as not found, so the check for existence comes before the check for a book compared
  // with itself.
  struct Case {
    std::vector<std::string> Words;
    std::string Err;
  } cases[] = {
      {{o, dir + "/a", dir + "/b"},
       "O, A and B must all be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or all be folders.\n"},
      {{o, o, "/no/b.xlsx"}, "The specified file or folder was not found: /no/b.xlsx\n"},
      {{o, o, dir + "/a.xlsx"}, "Cannot compare a workbook with itself.\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunCli(sandbox, c.Words, "en");
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
}

TEST(ThreeWayCompare, ExitCodeOfThreeWayMarks) {
  using Ruvex::Cli::CompareCommand;
  using Ruvex::Core::Comparison::ThreeWay::MarkOp;
  using Ruvex::Core::Comparison::ThreeWay::MarkRelation;
  using Ruvex::Core::Comparison::ThreeWay::ThreeWayMark;
  // The first two arguments are the marks of side A and side B. The empty one means B did nothing,
  // so this is a change on one side.
  const auto changed = ThreeWayMark::Of({MarkOp::Changed, false}, {}, MarkRelation::None, MarkRelation::None);
  // A changed what B deleted, which is a conflict although the two operations differ.
  const auto conflict =
      ThreeWayMark::Of({MarkOp::Changed, false}, {MarkOp::Deleted, false}, MarkRelation::None, MarkRelation::None);
  Ruvex::Cli::CliArgs args;
  // Without the ExitCode flag even a conflict gives 0. With it the codes are 0 for a default mark,
  // 1 for a change on one side and 3 for a conflict.
  EXPECT_EQ(CompareCommand::ExitThreeWay(args, conflict), 0);
  args.ExitCode = true;
  EXPECT_EQ(CompareCommand::ExitThreeWay(args, ThreeWayMark{}), 0);
  EXPECT_EQ(CompareCommand::ExitThreeWay(args, changed), 1);
  EXPECT_EQ(CompareCommand::ExitThreeWay(args, conflict), 3);
}

TEST(ThreeWayCompare, WorkbookOutputsSessionsAndOpen) {
  CliSandbox sandbox;
  const auto dir = CopyTriples(sandbox);
  const auto o = dir + "/o.xlsx", a = dir + "/a.xlsx", b = dir + "/b.xlsx";
  const auto run = RunCli(sandbox, {o, a, b, "--open-books", "--open-report"}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  const auto folders = ResultFolders(sandbox);
  // The asserts stop the test here if the count is wrong, since folders[0] is read next.
  ASSERT_EQ(folders.size(), 1u);
  const auto folder = folders[0];
  // The ID is the last four characters of the folder name: "20250101-090000-000-3kq9" has 24
  // characters, so substr(20) gives "3kq9".
  const auto id = folder.filename().string().substr(folder.filename().string().size() - 4);
  const std::string prefix = "【" + id + "】";
  // The list follows the byte order FileNames sorts by: "-" comes before ".", so the two halves
  // precede session.json, and the bracket's first byte lies above ASCII, so "report" precedes the
  // side marks. O is last here, though it is first in the printed and opened lists.
  EXPECT_EQ(FileNames(folder),
            (std::vector<std::string>{"session-oa.json", "session-ob.json", "session.json", prefix + "report.xlsx",
                                      prefix + "【A】a.xlsx", prefix + "【B】b.xlsx", prefix + "【O】o.xlsx"}));
  const auto path = [&](const std::string& name) { return (folder / name).string(); };
  EXPECT_NE(run.Out.find("\nComparison ID: " + id + "\nHighlighted workbooks:\n  " + path(prefix + "【O】o.xlsx") +
                         "\n  " + path(prefix + "【A】a.xlsx") + "\n  " + path(prefix + "【B】b.xlsx") +
                         "\nComparison report:\n  " + path(prefix + "report.xlsx") + "\n"),
            std::string::npos)
      << run.Out;
  // Without the arrange setting each copy opens on its own, O first, then the report.
  EXPECT_EQ(run.Opened, (std::vector<std::string>{path(prefix + "【O】o.xlsx"), path(prefix + "【A】a.xlsx"),
                                                  path(prefix + "【B】b.xlsx"), path(prefix + "report.xlsx")}));

  const auto record = SessionRepository::TryReadRecipe(folder.string());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Kind, ComparisonKind::Workbook3);
  EXPECT_EQ(record->SrcO, o);
  EXPECT_EQ(record->SrcA, a);
  EXPECT_EQ(record->SrcB, b);
  EXPECT_EQ(record->Summary, "{AB changed (conflict)}");
  // The three-way record refers to its two-way halves by ID, and the files session-oa.json and
  // session-ob.json hold them.
  ASSERT_TRUE(record->TwoWay);
  EXPECT_EQ(record->TwoWay->oa, id + "-oa");
  EXPECT_EQ(record->TwoWay->ob, id + "-ob");
  ASSERT_TRUE(record->Painted);
  EXPECT_EQ(record->Painted->O, path(prefix + "【O】o.xlsx"));
  ASSERT_TRUE(record->Rows);
  EXPECT_EQ(record->Rows->size(), 4u);  // the sheet, the added row, two cells
  // Each half is an ordinary two-way record with O in the place of A and the changed version in
  // the place of B. Its summary therefore uses the two-way wording "{differs}" instead of a
  // three-way mark.
  for (const auto& [half, side] : {std::pair{"-oa", a}, std::pair{"-ob", b}}) {
    const auto sub = SessionRepository::TryRead((folder / ("session" + std::string(half) + ".json")).string());
    ASSERT_TRUE(sub) << half;
    EXPECT_EQ(sub->Kind, ComparisonKind::Workbook);
    EXPECT_EQ(sub->SrcA, o);
    EXPECT_EQ(sub->SrcB, side);
    EXPECT_EQ(sub->Summary, "{differs}");
  }

  // `ruvex open` of the result opens the three copies and the report.
  const auto opened = RunCli(sandbox, {"open", id}, "en");
  EXPECT_EQ(opened.Code, 0) << opened.Err;
  // The stored result must give the same paths in the same order as the run that made it.
  EXPECT_EQ(opened.Opened, run.Opened);
}

TEST(ThreeWayCompare, FoldersAndTrees) {
  CliSandbox sandbox;
  const auto dir = CopyTriples(sandbox);
  const auto o = dir + "/o", a = dir + "/a", b = dir + "/b";
  auto run = RunCli(sandbox, {o, a, b, "--no-output-files", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 3) << run.Err;
  // A changed B2 and B changed B4, so no single cell conflicts, but the sheet and book do because
  // both sides touched them. The folder then says "has conflicts". Without -r the subfolder "sub"
  // is left out, and the unchanged kept.xlsx is not listed.
  EXPECT_EQ(run.Out, "O: " + o + "\nA: " + a + "\nB: " + b +
                         "\n\n"
                         "Folder comparison result: {AB changed (has conflicts)}\n"
                         "\n"
                         "Book  O:[book.xlsx]  A:[book.xlsx]  B:[book.xlsx]  {AB changed (conflict)}\n"
                         "  Sheet  O:[Data]  A:[Data]  B:[Data]  {AB changed (conflict)}\n"
                         "    Cell  O:B2='100'  A:B2='150'  B:B2='100'  {A changed}\n"
                         "    Cell  O:B4='300'  A:B4='300'  B:B4='350'  {B changed}\n"
                         "\n"
                         "Book  O:[gone.xlsx]  A:(none)  B:[gone.xlsx]  {A deleted}\n"
                         "\n"
                         "Book  O:(none)  A:(none)  B:[new.xlsx]  {B added}\n");
  EXPECT_FALSE(fs::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox, {o, a, b, "-r", "--no-output-files"}, "ja");
  EXPECT_EQ(run.Code, 0) << run.Err;
  // With -r a folder level is added above the books and "sub" is compared too. There B3 went from
  // 200 to 210 in A and to 220 in B, so this cell is a conflict in its own right.
  EXPECT_EQ(run.Out, "O: " + o + "\nA: " + a + "\nB: " + b +
                         "\n\n"
                         "フォルダーツリーの比較結果: {AB変更 (競合あり)}\n"
                         "\n"
                         "フォルダー  O:[./]  A:[./]  B:[./]  {AB変更 (競合あり)}\n"
                         "  ブック  O:[book.xlsx]  A:[book.xlsx]  B:[book.xlsx]  {AB変更 (競合)}\n"
                         "    シート  O:[Data]  A:[Data]  B:[Data]  {AB変更 (競合)}\n"
                         "      セル  O:B2='100'  A:B2='150'  B:B2='100'  {A変更}\n"
                         "      セル  O:B4='300'  A:B4='300'  B:B4='350'  {B変更}\n"
                         "\n"
                         "  ブック  O:[gone.xlsx]  A:(なし)  B:[gone.xlsx]  {A削除}\n"
                         "\n"
                         "  ブック  O:(なし)  A:(なし)  B:[new.xlsx]  {B追加}\n"
                         "\n"
                         "フォルダー  O:[./sub]  A:[./sub]  B:[./sub]  {AB変更 (競合あり)}\n"
                         "  ブック  O:[deep.xlsx]  A:[deep.xlsx]  B:[deep.xlsx]  {AB変更 (競合)}\n"
                         "    シート  O:[Data]  A:[Data]  B:[Data]  {AB変更 (競合)}\n"
                         "      セル  O:B3='200'  A:B3='210'  B:B3='220'  {AB変更 (競合)}\n");

  // The first run of this test that writes outputs, so exactly one result folder must exist after
  // it. --name-status shortens the report but does not stop the copies and the report workbook
  // from being written.
  run = RunCli(sandbox, {o, a, b, "-r", "--name-status"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  const auto folders = ResultFolders(sandbox);
  ASSERT_EQ(folders.size(), 1u);
  const auto folder = folders[0];
  const auto id = folder.filename().string().substr(folder.filename().string().size() - 4);
  const std::string p = "【" + id + "】";
  // Here each book is named by the full path of its source, with no folder headings, and the books
  // of "sub" follow those of the top folder.
  EXPECT_EQ(run.Out, "Book  O:[" + o + "/book.xlsx]  A:[" + a + "/book.xlsx]  B:[" + b +
                         "/book.xlsx]  {AB changed (conflict)}\n"
                         "Book  O:[" +
                         o + "/gone.xlsx]  A:(none)  B:[" + b +
                         "/gone.xlsx]  {A deleted}\n"
                         "Book  O:(none)  A:(none)  B:[" +
                         b +
                         "/new.xlsx]  {B added}\n"
                         "Book  O:[" +
                         o + "/sub/deep.xlsx]  A:[" + a + "/sub/deep.xlsx]  B:[" + b +
                         "/sub/deep.xlsx]  {AB changed (conflict)}\n"
                         "\nComparison ID: " +
                         id + "\nHighlighted folders:\n  O: " + (folder / "【O1】o").string() +
                         "\n  A: " + (folder / "【A1】a").string() + "\n  B: " + (folder / "【B1】b").string() +
                         "\nComparison report:\n  " + (folder / (p + "report.xlsx")).string() + "\n");
  // Every file of a triple that was read is painted; gone.xlsx has no A copy, new.xlsx only a B copy.
  std::vector<std::string> expected{"session.json",
                                    "【A1】a",
                                    "【A1】a/【A2】sub",
                                    "【A1】a/【A2】sub/" + p + "【A2-1】deep.xlsx",
                                    "【A1】a/" + p + "【A1-1】book.xlsx",
                                    "【A1】a/" + p + "【A1-3】kept.xlsx",
                                    "【B1】b",
                                    "【B1】b/【B2】sub",
                                    "【B1】b/【B2】sub/" + p + "【B2-1】deep.xlsx",
                                    "【B1】b/" + p + "【B1-1】book.xlsx",
                                    "【B1】b/" + p + "【B1-2】gone.xlsx",
                                    "【B1】b/" + p + "【B1-3】kept.xlsx",
                                    "【B1】b/" + p + "【B1-4】new.xlsx",
                                    "【O1】o",
                                    "【O1】o/【O2】sub",
                                    "【O1】o/【O2】sub/" + p + "【O2-1】deep.xlsx",
                                    "【O1】o/" + p + "【O1-1】book.xlsx",
                                    "【O1】o/" + p + "【O1-2】gone.xlsx",
                                    "【O1】o/" + p + "【O1-3】kept.xlsx",
                                    p + "report.xlsx"};
  // The marks number folders and the books within them, and the numbers are shared by the three
  // sides: gone.xlsx is 1-2 in O and B, so A goes from 1-1 to 1-3, and new.xlsx is 1-4 in B. The
  // sort puts the list into the order FileNames returns.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNames(folder), expected);
  const auto record = SessionRepository::TryReadRecipe(folder.string());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Kind, ComparisonKind::Tree3);
  EXPECT_EQ(record->SrcO, o);
  // A tree result has no two-way halves, which is also why no session-oa.json or session-ob.json
  // is in the list above.
  EXPECT_FALSE(record->TwoWay);
  EXPECT_EQ(record->Summary, "{AB changed (has conflicts)}");
  ASSERT_TRUE(record->Rows);
  EXPECT_FALSE(record->Rows->empty());
}

// A subfolder of B that cannot be listed: the run goes on, B mirrors what O
// and A hold there as virtual entries, and nothing is copied for them. Folder
// modes do not stop root, so the whole program runs as nobody when the tests
// run as root; it is copied next to the triples, where nobody can run it.
TEST(ThreeWayCompare, UnlistableSubfolderIsMirroredVirtually) {
  CliSandbox sandbox;
  const auto dir = CopyTriples(sandbox);
  const auto o = dir + "/o", a = dir + "/a", b = dir + "/b";
  const std::string program = sandbox / "ruvex";
  fs::copy_file(RUVEX_CLI_EXE, program);
  // The other user needs a place to write settings and results, so HOME and both XDG folders are
  // pointed into this one.
  const std::string home = sandbox / "nobody";
  fs::create_directory(home);
  const bool root = ::geteuid() == 0;
  if (root) {
    // 65534 is the user and group ID that setpriv switches to below. Without the change of owner
    // the program could not create its data folder there.
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  }
  // Others must be able to enter the sandbox to reach the program and the triples. The add option
  // keeps the permissions already set.
  fs::permissions(sandbox.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  ::chmod((b + "/sub").c_str(), 0);
  // These are the arguments of /usr/bin/env: it takes the leading NAME=value words as variables
  // and runs the first word after them, so the program must follow the three settings.
  std::vector<std::string> words{"HOME=" + home,
                                 "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_DATA_HOME=" + home + "/data",
                                 program,
                                 "--lang",
                                 "en",
                                 o,
                                 a,
                                 b,
                                 "-r"};
  // As root, setpriv becomes the started program and env its command, so its options go in front
  // of the list built above. "--" ends setpriv's own options, and --clear-groups drops the
  // supplementary groups that could still grant access.
  if (root) words.insert(words.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/usr/bin/env"});
  const auto run = Ruvex::UseCase::ProcessRunner::Run(root ? "/usr/bin/setpriv" : "/usr/bin/env", words,
                                                      std::chrono::seconds(120), sandbox.Path());
  ::chmod((b + "/sub").c_str(), 0755);
  // The folder's mode is put back before this assert, because a failed ASSERT leaves the test at
  // once and would leave the folder unlistable.
  ASSERT_TRUE(run.Succeeded()) << run.StartError.value_or("") << run.StdErr;
  // The results lie under the XDG_DATA_HOME given above, not in sandbox.WorkRoot(), so
  // ResultFolders cannot be used. Entries without a session.json are not results and are skipped.
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(home + "/data/app.ruvex.Ruvex"))
    if (fs::exists(entry.path() / "session.json")) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const auto folder = folders[0];
  const auto id = folder.filename().string().substr(folder.filename().string().size() - 4);
  const std::string p = "【" + id + "】";
  const std::string unread = "Could not read B: The folder cannot be accessed";
  // B's missing side is taken to equal O: B3 is 200 in O and 210 in A, so the sheet and the cell
  // read "{A changed}". The folder and the book keep the conflict mark, but with a "?" and the
  // reason, because B's real content is unknown. In the readable run above the same cell was a
  // conflict with 220.
  EXPECT_EQ(run.StdOut, "O: " + o + "\nA: " + a + "\nB: " + b +
                            "\n\n"
                            "Folder tree comparison result: {AB changed (has conflicts)}\n"
                            "\n"
                            "Folder  O:[./]  A:[./]  B:[./]  {AB changed (has conflicts)}\n"
                            "  Book  O:[book.xlsx]  A:[book.xlsx]  B:[book.xlsx]  {AB changed (conflict)}\n"
                            "    Sheet  O:[Data]  A:[Data]  B:[Data]  {AB changed (conflict)}\n"
                            "      Cell  O:B2='100'  A:B2='150'  B:B2='100'  {A changed}\n"
                            "      Cell  O:B4='300'  A:B4='300'  B:B4='350'  {B changed}\n"
                            "\n"
                            "  Book  O:[gone.xlsx]  A:(none)  B:[gone.xlsx]  {A deleted}\n"
                            "\n"
                            "  Book  O:(none)  A:(none)  B:[new.xlsx]  {B added}\n"
                            "\n"
                            "Folder  O:[./sub]  A:[./sub]  B:[./sub]  {AB changed (has conflicts)?}  " +
                            unread +
                            "\n"
                            "  Book  O:[deep.xlsx]  A:[deep.xlsx]  B:(folder unreadable)  {AB changed (conflict)?}  " +
                            unread +
                            "\n"
                            "    Sheet  O:[Data]  A:[Data]  B:(folder unreadable)  {A changed}\n"
                            "      Cell  O:B3='200'  A:B3='210'  B:(folder unreadable)  {A changed}\n"
                            "\nComparison ID: " +
                            id + "\nHighlighted folders:\n  O: " + (folder / "【O1】o").string() +
                            "\n  A: " + (folder / "【A1】a").string() + "\n  B: " + (folder / "【B1】b").string() +
                            "\nComparison report:\n  " + (folder / (p + "report.xlsx")).string() + "\n");
  // The warning on standard error must name the folder by its full path on side B.
  EXPECT_NE(run.StdErr.find("  B:[" + b + "/sub]"), std::string::npos) << run.StdErr;
  // Nothing stands for B's unreadable folder in the result: no folder, no copy.
  std::vector<std::string> expected{"session.json",
                                    "【A1】a",
                                    "【A1】a/【A2】sub",
                                    "【A1】a/【A2】sub/" + p + "【A2-1】deep.xlsx",
                                    "【A1】a/" + p + "【A1-1】book.xlsx",
                                    "【A1】a/" + p + "【A1-3】kept.xlsx",
                                    "【B1】b",
                                    "【B1】b/" + p + "【B1-1】book.xlsx",
                                    "【B1】b/" + p + "【B1-2】gone.xlsx",
                                    "【B1】b/" + p + "【B1-3】kept.xlsx",
                                    "【B1】b/" + p + "【B1-4】new.xlsx",
                                    "【O1】o",
                                    "【O1】o/【O2】sub",
                                    "【O1】o/【O2】sub/" + p + "【O2-1】deep.xlsx",
                                    "【O1】o/" + p + "【O1-1】book.xlsx",
                                    "【O1】o/" + p + "【O1-2】gone.xlsx",
                                    "【O1】o/" + p + "【O1-3】kept.xlsx",
                                    p + "report.xlsx"};
  // Compared with the readable tree, 【B2】sub and its deep.xlsx are gone, while O and A keep theirs
  // with the same numbers.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNames(folder), expected);
  const auto record = SessionRepository::TryReadRecipe(folder.string());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Kind, ComparisonKind::Tree3);
  // The summary stays without the "?" that the subfolder and its book carry.
  EXPECT_EQ(record->Summary, "{AB changed (has conflicts)}");
  ASSERT_TRUE(record->Rows);
  // The reason must also be stored in the record, on a row of kind "book", in the same words as
  // the printed report.
  EXPECT_TRUE(std::any_of(record->Rows->begin(), record->Rows->end(), [&](const auto& row) {
    return row.kind == "book" && row.error.ToOptional() == std::optional<std::string>(unread);
  }));
}
