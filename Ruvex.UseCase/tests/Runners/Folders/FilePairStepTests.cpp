/*
 * Checks the steps a folder run takes for a single file or file pair: copying it to the output,
 * building its index entry, turning read failures into text, and reading both books. Failures come
 * back as values, such as an empty path, an error text or a list of ReadFailure, so a caller can
 * go on with the next pair. Copies refuse existing targets and paths registered as virtual. The
 * tests use temporary folders and check both the returned values and what is on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/tests/HostileInputs.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderIndexEntries.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::Excel::Report::TreeReportDiff;
using Ruvex::UseCase::FolderIndexEntries;
using Ruvex::UseCase::FolderPairReader;
using Ruvex::UseCase::ReadFailure;
using Ruvex::UseCase::VirtualPaths;
using Ruvex::UseCase::Testing::ReadText;
using Ruvex::UseCase::Testing::TempFolder;
using Ruvex::UseCase::Testing::WriteText;

namespace {

// The last part of this name, bcd9, comes back as the 【bcd9】 prefix of the copies made below it.
const char* const kPairResultFolder = "20260102-030405-006-bcd9";

std::vector<std::string> PairStepFolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(FilePairSteps, CopyNeverOverwritesAndLeavesNothingOnFailure) {
  TempFolder dir;
  WriteText(dir / "src.xlsx", "source bytes");
  const std::string target = dir / "out/deep/copy.xlsx";
  // The folders out and deep do not exist yet; the copy creates them and returns the target path
  // on success.
  EXPECT_EQ(FolderPairReader::CopyAsIs(dir / "src.xlsx", target), target);
  EXPECT_EQ(ReadText(target), "source bytes");
  // The created folder is open to its owner alone. The mask keeps just the read, write and execute
  // bits, so an inherited set-group-ID bit does not upset the comparison.
  EXPECT_EQ(fs::status(dir / "out").permissions() & fs::perms::all, fs::perms::owner_all);

  WriteText(dir / "src.xlsx", "newer bytes");
  // The empty result tells the caller that nothing was written, and the first copy keeps its
  // bytes.
  EXPECT_EQ(FolderPairReader::CopyAsIs(dir / "src.xlsx", target), std::nullopt);
  EXPECT_EQ(ReadText(target), "source bytes");

  EXPECT_EQ(FolderPairReader::CopyAsIs(dir / "missing.xlsx", dir / "out/deep/other.xlsx"), std::nullopt);
  // A failed copy must leave neither a partial target nor a temporary file, so the whole folder
  // listing is compared.
  EXPECT_EQ(PairStepFolderEntries(dir / "out/deep"), (std::vector<std::string>{"copy.xlsx"}));
  // A source that is a folder fails while reading: no temporary file stays.
  fs::create_directory(dir / "folder.xlsx");
  EXPECT_EQ(FolderPairReader::CopyAsIs(dir / "folder.xlsx", dir / "out/deep/f.xlsx"), std::nullopt);
  EXPECT_EQ(PairStepFolderEntries(dir / "out/deep"), (std::vector<std::string>{"copy.xlsx"}));
}

TEST(FilePairSteps, OneSidedFileIsCopiedUnderItsNumberedName) {
  TempFolder dir;
  WriteText(dir / "only.xlsx", "x");
  std::vector<std::string> outputs;
  const auto entry = FolderIndexEntries::OnlySideFileEntry({.Depth = 0,
                                                            .DirId = "",
                                                            .FileNo = 3,
                                                            .Side = 'B',
                                                            .Source = dir / "only.xlsx",
                                                            .Name = "only.xlsx",
                                                            .OutputFolder = dir / "outB",
                                                            .ComparisonId = "bcd9",
                                                            .Outputs = outputs,
                                                            .Copy = true});
  // The name is put together from the comparison id, the side with the file number, and the
  // original name: bcd9, B and 3 give 【bcd9】【B-3】only.xlsx.
  const std::string expected = dir / "outB/【bcd9】【B-3】only.xlsx";
  // The created path is reported twice: appended to the caller's list and set as the entry's
  // output for its side.
  EXPECT_EQ(outputs, (std::vector<std::string>{expected}));
  EXPECT_EQ(entry.Diff, TreeReportDiff::OnlyB);
  EXPECT_EQ(entry.NameA, std::nullopt);
  EXPECT_EQ(entry.NameB, "only.xlsx");
  EXPECT_EQ(entry.OutputB, expected);
  EXPECT_EQ(entry.Error, std::nullopt);

  // The same target again: no overwrite, the error names the file only.
  std::vector<std::string> again;
  const auto clash = FolderIndexEntries::OnlySideFileEntry({.Depth = 0,
                                                            .DirId = "",
                                                            .FileNo = 3,
                                                            .Side = 'B',
                                                            .Source = dir / "only.xlsx",
                                                            .Name = "only.xlsx",
                                                            .OutputFolder = dir / "outB",
                                                            .ComparisonId = "bcd9",
                                                            .Outputs = again,
                                                            .Copy = true});
  EXPECT_TRUE(again.empty());
  // A failed copy does not change the finding: the file still counts as present in B alone, with
  // an error in place of the output path.
  EXPECT_EQ(clash.Diff, TreeReportDiff::OnlyB);
  EXPECT_EQ(clash.OutputB, std::nullopt);
  ASSERT_TRUE(clash.Error);
  // The message must not reveal the folder, here the temporary one, but still has to name the
  // file.
  EXPECT_EQ(clash.Error->find(dir.Path()), std::string::npos) << *clash.Error;
  EXPECT_NE(clash.Error->find("only.xlsx"), std::string::npos);

  // Outputs off: nothing is created.
  std::vector<std::string> none;
  const auto off = FolderIndexEntries::OnlySideFileEntry({.Depth = 2,
                                                          .DirId = "7",
                                                          .FileNo = 1,
                                                          .Side = 'A',
                                                          .Source = dir / "only.xlsx",
                                                          .Name = "only.xlsx",
                                                          .OutputFolder = dir / "never",
                                                          .ComparisonId = "bcd9",
                                                          .Outputs = none,
                                                          .Copy = false});
  // With Copy off not even the output folder is made, while the entry still carries side, name,
  // folder id and depth.
  EXPECT_FALSE(fs::exists(dir / "never"));
  EXPECT_EQ(off.Diff, TreeReportDiff::OnlyA);
  EXPECT_EQ(off.NameA, "only.xlsx");
  EXPECT_EQ(off.DirId, "7");
  EXPECT_EQ(off.Depth, 2);
}

TEST(FilePairSteps, ErrorTextsLoseFolderPathsInAnyCase) {
  // Both spellings of the path match regardless of case and are replaced by the file name as
  // written in the given path, Book.xlsx. The missing and the empty path are skipped; an empty
  // search text would match at every position.
  EXPECT_EQ(FolderPairReader::WithoutPaths("bad /Data/In/Book.xlsx and /data/in/book.XLSX!",
                                           {std::string("/data/in/Book.xlsx"), std::nullopt, std::string()}),
            "bad Book.xlsx and Book.xlsx!");
  // Ignoring case also covers letters outside ASCII: /ä/Ö.xlsx matches /Ä/ö.xlsx.
  EXPECT_EQ(FolderPairReader::WithoutPaths("/ä/Ö.xlsx: gone", {std::string("/Ä/ö.xlsx")}), "ö.xlsx: gone");
}

TEST(FilePairSteps, UnreadTextJoinsSidesInOrder) {
  // The expected text below is English, so the language is fixed before any text is made.
  Ruvex::Localization::Loc::SetLanguage("en");
  const std::vector<ReadFailure> failures{
      {'A', "/x/a.xlsx", std::make_exception_ptr(Ruvex::Excel::WrongWorkbookPasswordException("/x/a.xlsx"))},
      {'B', "/x/b.xlsx", std::make_exception_ptr(std::runtime_error("broken at /x/b.xlsx"))}};
  // The wrong password gets a text of its own without a file name; the other error keeps its
  // message with the path cut down to b.xlsx. Two spaces separate the sides.
  EXPECT_EQ(FolderPairReader::UnreadText(failures),
            "Could not read A: Incorrect password  Could not read B: broken at b.xlsx");
  // Just the path whose error is a wrong password is listed; the general error of B is left out.
  EXPECT_EQ(FolderPairReader::RejectedPasswords(failures), (std::vector<std::string>{"/x/a.xlsx"}));
}

TEST(FilePairSteps, NotFoundAndDeniedBecomeWorkbookErrors) {
  const auto notFound = FolderPairReader::AsWorkbookFileException(
      "/p",
      std::make_exception_ptr(fs::filesystem_error("x", std::make_error_code(std::errc::no_such_file_or_directory))));
  // The type thrown depends on the error code inside: a missing file here, and denied access
  // below, even though that one is a plain system_error and not a filesystem_error.
  EXPECT_THROW(std::rethrow_exception(notFound), Ruvex::Excel::WorkbookFileNotFoundException);
  const auto denied = FolderPairReader::AsWorkbookFileException(
      "/p", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied))));
  EXPECT_THROW(std::rethrow_exception(denied), Ruvex::Excel::WorkbookAccessDeniedException);
  const auto other = std::make_exception_ptr(std::runtime_error("other"));
  // Equal exception pointers refer to the same exception object, so an error that fits neither
  // case is passed through and not wrapped anew.
  EXPECT_EQ(FolderPairReader::AsWorkbookFileException("/p", other), other);
  EXPECT_EQ(FolderPairReader::AsWorkbookFileException("/p", nullptr), nullptr);
}

TEST(FilePairSteps, UnreadPairCopiesBothAndLinksOnlyTheReadableSide) {
  TempFolder dir;
  WriteText(dir / "a.xlsx", "A");
  WriteText(dir / "b.xlsx", "B");
  const std::string result = dir / kPairResultFolder;
  // For A and then B, the spec gives the folder for the copy and the numbered prefix of its name.
  const Ruvex::Excel::PaintOutputSpec spec{result + "/【A】in", "【A-2】", result + "/【B】in", "【B-2】"};
  const std::vector<ReadFailure> failures{
      {'A', dir / "a.xlsx", std::make_exception_ptr(Ruvex::Excel::WrongWorkbookPasswordException(dir / "a.xlsx"))}};
  // A alone failed to read, but without it there is no comparison, so both files are copied as
  // they are.
  const auto book = FolderPairReader::Unread({.NameA = "a.xlsx",
                                              .NameB = "b.xlsx",
                                              .UnreadText = "unread",
                                              .PathA = dir / "a.xlsx",
                                              .PathB = dir / "b.xlsx",
                                              .Failures = failures,
                                              .ResultFolder = result,
                                              .Spec = spec,
                                              .Copy = true});
  const std::string copyA = result + "/【A】in/【bcd9】【A-2】a.xlsx";
  const std::string copyB = result + "/【B】in/【bcd9】【B-2】b.xlsx";
  EXPECT_EQ(book.OutputPaths, (std::vector<std::string>{copyA, copyB}));
  // The copy of A exists and is in OutputPaths, yet CopyA stays empty because A could not be read.
  // A caller that needs the created files must use OutputPaths, not the two links.
  EXPECT_EQ(book.CopyA, std::nullopt);
  EXPECT_EQ(book.CopyB, copyB);
  EXPECT_EQ(book.BookPair.Error, "unread");
  EXPECT_EQ(book.RejectedPasswords, (std::vector<std::string>{dir / "a.xlsx"}));
  EXPECT_TRUE(fs::exists(copyA));

  const auto off = FolderPairReader::Unread({.NameA = "a.xlsx",
                                             .NameB = "b.xlsx",
                                             .UnreadText = "unread",
                                             .PathA = dir / "a.xlsx",
                                             .PathB = dir / "b.xlsx",
                                             .Failures = failures,
                                             .ResultFolder = dir / "elsewhere",
                                             .Spec = spec,
                                             .Copy = false});
  // With Copy off there are no output paths, and the readable side has no link either.
  EXPECT_TRUE(off.OutputPaths.empty());
  EXPECT_EQ(off.CopyB, std::nullopt);
}

TEST(FilePairSteps, VirtualPathsAreNeverCopiedAndBelongToOneRun) {
  TempFolder dir;
  WriteText(dir / "v.xlsx", "x");
  // A file on disk is not virtual by itself; it has to be registered during a run.
  EXPECT_FALSE(VirtualPaths::Contains(dir / "v.xlsx"));
  VirtualPaths::Add(dir / "v.xlsx");  // no run: ignored
  EXPECT_FALSE(VirtualPaths::Contains(dir / "v.xlsx"));
  {
    // The returned object marks the run: registrations hold while it lives, so it has to be kept
    // in a variable.
    auto run = VirtualPaths::Begin();
    VirtualPaths::Add(dir / "v.xlsx");
    EXPECT_TRUE(VirtualPaths::Contains(dir / "v.xlsx"));
    // The file does exist, so the refusal comes from its registration and not from a missing
    // source.
    EXPECT_EQ(FolderPairReader::CopyAsIs(dir / "v.xlsx", dir / "c.xlsx"), std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "c.xlsx"));
    {
      // A nested run starts with an empty set and hides the outer one; when it ends, the outer
      // registrations are visible again.
      auto inner = VirtualPaths::Begin();
      EXPECT_FALSE(VirtualPaths::Contains(dir / "v.xlsx"));
    }
    EXPECT_TRUE(VirtualPaths::Contains(dir / "v.xlsx"));
  }
  EXPECT_FALSE(VirtualPaths::Contains(dir / "v.xlsx"));
}

namespace Ruvex::UseCase {
namespace {

// A folder run reads both books of a pair, one after the other, under one
// budget: the second gets what the first leaves.
TEST(FilePairSteps, BothBooksOfAPairShareOneReadingBudget) {
  Testing::TempFolder folder;
  std::vector<std::string> books;
  for (const char* name : {"a.xlsx", "b.xlsx"}) {
    books.push_back(folder / name);
    // The shared strings are stored compressed, so the file on disk is much smaller than what
    // reading it takes from the budget.
    Testing::WriteText(books.back(), Excel::Testing::PackageWithDeflatedPart(
                                         Excel::Testing::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                         Excel::Testing::TinySharedStrings(300000)));
  }
  // A budget of 64 MiB, of which each book takes some 38 MB.
  const Excel::Formats::ReadBudget::LimitOverride budget(64u << 20);
  FolderPairReader::OptText unread;
  std::vector<ReadFailure> failures;
  // The override of the limit has to live until this call returns.
  const auto read = FolderPairReader::ReadPair({.PathA = books[0],
                                                .PathB = books[1],
                                                .Options = Core::Comparison::ComparisonOptions(),
                                                .Passwords = nullptr,
                                                .Pairing = std::nullopt,
                                                .UnreadText = unread,
                                                .Failures = failures,
                                                .Tag = "Folder.Book",
                                                .ReportAll = false});
  // A pair is returned only when both books could be read, so A's success alone gives no result.
  EXPECT_FALSE(read);
  ASSERT_EQ(failures.size(), 1u);
  // 64 MiB is about 67 million bytes. A takes some 38 million and leaves about 29, too little for
  // B. With a budget per book both would fit and the failure list would be empty.
  EXPECT_EQ(failures[0].Side, 'B');
  EXPECT_THROW(std::rethrow_exception(failures[0].Error), Excel::WorkbookOutOfMemoryException);
}

}  // namespace
}  // namespace Ruvex::UseCase
