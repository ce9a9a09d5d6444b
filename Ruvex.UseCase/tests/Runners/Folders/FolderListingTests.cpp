/*
 * Checks how one folder is listed and how a folder tree is walked, with no workbook being
 * compared. The FolderListing tests fix which names count as workbooks, the order they come in and
 * the exception raised for a missing top folder. The TreeWalk tests look at the DirInfo nodes made
 * for small trees, including unreadable nodes and the mirrored nodes that stand in for them.
 * Because folder modes do not stop root, the walk over a locked folder runs in a child process and
 * its printed output is compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::UseCase::DirInfo;
using Ruvex::UseCase::ExcelFileTypes;
using Ruvex::UseCase::FolderComparisonRunner;
using Ruvex::UseCase::FolderListing;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::Testing::TempFolder;
using Ruvex::UseCase::Testing::WriteText;

namespace {

// Drops the folder part but keeps the order, so expectations test the sorting without depending on
// where the temporary folder is.
std::vector<std::string> ListingNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(fs::path(p).filename().string());
  return names;
}

// Walks `top` in a process of a user whom folder modes keep out: this user,
// or nobody when the tests run as root (whom modes do not stop). The walker
// is copied next to the tree, so that nobody can run it wherever the build is.
std::string WalkAsUnprivileged(const TempFolder& dir, const std::string& top) {
  const std::string walker = dir / "TreeWalkChild";
  fs::copy_file(std::string(RUVEX_TEST_PROGRAMS_DIR) + "/TreeWalkChild", walker);
  // Without an option this call replaces the mode. User 65534 reaches the copy through the group
  // or others bits, so both need read and execute.
  fs::permissions(walker, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // Others need execute on the temporary folder to reach the walker and the tree inside it. The
  // add option matters: a plain call would replace the mode and take the owner's own access away.
  fs::permissions(dir.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  Ruvex::UseCase::ProcessOutcome walked;
  // Clearing the supplementary groups keeps the child from retaining access through a group of
  // root. The "--" ends the options of setpriv, so what follows is the command and its argument.
  if (::geteuid() == 0) {
    walked = Ruvex::UseCase::ProcessRunner::Run("/usr/bin/setpriv",
                                                {"--reuid=65534", "--regid=65534", "--clear-groups", "--", walker, top},
                                                std::chrono::seconds(60), "/");
  } else {
    walked = Ruvex::UseCase::ProcessRunner::Run(walker, {top}, std::chrono::seconds(60), "/");
  }
  // EXPECT is used because ASSERT macros only work in functions that return void. After a failure
  // the output is still returned, and the caller's comparison fails as well.
  EXPECT_TRUE(walked.Succeeded()) << walked.StartError.value_or("") << walked.StdErr;
  return walked.StdOut;
}

}  // namespace

TEST(FolderListing, TargetFilesByExtensionWithoutLockFiles) {
  struct Case {
    const char* Name;
    bool Listed;
  };
  // Only the last extension counts, in any case, so "x.xlsx.bak" is out. ".xls" is in, although
  // std::filesystem sees no extension in a name that merely starts with a dot. In "dir.x/y" the
  // dot belongs to the folder, so the file has no extension.
  const Case cases[] = {{"Book.xlsx", true},   {"~$Book.xlsx", false}, {"A.XLSX", true},  {"t.xltm", true},
                        {"old.xlt", true},     {"m.xlsm", true},       {"b.xlsb", false}, {"c.csv", false},
                        {"noext", false},      {"~", false},           {"~$", false},     {".xls", true},
                        {"x.xlsx.bak", false}, {"dir.x/y", false}};
  for (const auto& c : cases) EXPECT_EQ(FolderListing::IsTargetExcelFile(c.Name), c.Listed) << c.Name;
  EXPECT_TRUE(ExcelFileTypes::HasExcelExtension("/a.b/c.Xls"));
}

TEST(FolderListing, ListsWorkbooksDirectlyInsideByNameIgnoringCase) {
  TempFolder dir;
  // The content "x" is no workbook, so a listed file can only have been chosen by its name.
  for (const char* name : {"C.xlsx", "b.xlsx", "~$b.xlsx", "a.csv", "D.XLSX", ".hidden.xlsm"})
    WriteText(dir / name, "x");
  fs::create_directory(dir / "sub");
  WriteText(dir / "sub/inner.xlsx", "x");
  fs::create_directory(dir / "folder.xlsx");  // a folder, not a file
  // Byte order would put "C.xlsx" and "D.XLSX" before "b.xlsx". A leading dot does not hide a file
  // from the listing.
  EXPECT_EQ(ListingNames(FolderListing::ListExcelFiles(dir.Path())),
            (std::vector<std::string>{".hidden.xlsm", "b.xlsx", "C.xlsx", "D.XLSX"}));
}

TEST(FolderListing, FixtureFolderIgnoresLockFilesOtherFilesAndSubfolders) {
  const std::string a = std::string(RUVEX_FIXTURES_DIR) + "/folders/A";
  EXPECT_EQ(ListingNames(FolderListing::ListExcelFiles(a)),
            (std::vector<std::string>{"Book.xlsx", "Broken.xlsx", "OnlyA.xlsx", "Sales 2024.xlsx", "Same.xlsx"}));
}

TEST(FolderListing, MissingTopFolderIsUnreadable) {
  TempFolder dir;
  const std::string gone = dir / "gone";
  // The listing goes in as a callable, so its failure happens inside ReadTopFolder and must come
  // out as FolderUnreadableException. The tree walk reports a missing top with the same type.
  EXPECT_THROW(FolderListing::ReadTopFolder(gone, [&] { return FolderListing::ListExcelFiles(gone); }),
               Ruvex::Excel::FolderUnreadableException);
  EXPECT_THROW(TreeComparisonRunner::Enumerate(gone, 0), Ruvex::Excel::FolderUnreadableException);
}

TEST(FolderListing, DirNameAndFileBytes) {
  // The root has no last name, so "_" takes its place. A trailing slash must not lead to an empty
  // name.
  EXPECT_EQ(FolderComparisonRunner::DirName("/"), "_");
  EXPECT_EQ(FolderComparisonRunner::DirName("/data/in/"), "in");
  EXPECT_EQ(FolderComparisonRunner::DirName("/data/in"), "in");
  TempFolder dir;
  WriteText(dir / "f.xlsx", "12345");
  EXPECT_EQ(FolderComparisonRunner::FileBytes(dir / "f.xlsx"), 5.0);
  // A missing file counts as zero bytes instead of throwing.
  EXPECT_EQ(FolderComparisonRunner::FileBytes(dir / "none.xlsx"), 0.0);
}

TEST(TreeWalk, SubfoldersInNameOrderAndLinksNeverEntered) {
  TempFolder dir;
  fs::create_directories(dir / "top/b/inner");
  fs::create_directories(dir / "top/A");
  fs::create_directories(dir / "top/.hidden");
  WriteText(dir / "top/b/inner/x.xlsx", "x");
  // A link back to the top would make the walk endless if it were followed.
  fs::create_directory_symlink(dir / "top", dir / "top/loop");
  // This link makes no cycle, yet "c" must be absent from the names below: links are left out as
  // such, not only when they loop.
  fs::create_directory_symlink(dir / "top/b", dir / "top/c");
  const auto root = TreeComparisonRunner::Enumerate(dir / "top", 0);
  EXPECT_EQ(root->SubdirNames(), (std::vector<std::string>{".hidden", "A", "b"}));
  // ASSERT stops the test here if "inner" is missing, since the next line indexes into that list.
  ASSERT_EQ(root->Subdirs()[2]->SubdirNames(), (std::vector<std::string>{"inner"}));
  EXPECT_EQ(root->Subdirs()[2]->Subdirs()[0]->FileNames(), (std::vector<std::string>{"x.xlsx"}));
  EXPECT_TRUE(TreeComparisonRunner::IsReparsePoint(dir / "top/loop"));
  // A path that does not exist answers true as well, just like a link.
  EXPECT_TRUE(TreeComparisonRunner::IsReparsePoint(dir / "top/missing"));
  EXPECT_FALSE(TreeComparisonRunner::IsReparsePoint(dir / "top/A"));
}

TEST(TreeWalk, UnreadableSubfolderMarksOnlyItself) {
  TempFolder dir;
  fs::create_directories(dir / "top/locked/deeper");
  fs::create_directories(dir / "top/open");
  WriteText(dir / "top/open/o.xlsx", "x");
  ::chmod((dir / "top/locked").c_str(), 0);
  // "deeper" leaves no trace behind the lock, while the sibling "open" is still read. EXPECT lets
  // the test go on after a mismatch, so the mode is restored and the folder's contents can be
  // deleted again.
  EXPECT_EQ(WalkAsUnprivileged(dir, dir / "top"), "locked unreadable 0\nopen readable 0 o.xlsx\n");
  ::chmod((dir / "top/locked").c_str(), 0700);
}

TEST(TreeWalk, MirrorStandsInForTheUnreadableSide) {
  // These nodes are built by hand from paths that need not exist, so the mirroring is tested
  // without the disk.
  auto inner =
      std::make_shared<DirInfo>("/b/s/t", std::vector<std::string>{"/b/s/t/z.xlsx"}, std::vector<DirInfo::Ptr>{});
  auto b = std::make_shared<DirInfo>("/b/s", std::vector<std::string>{"/b/s/y.xlsx"}, std::vector<DirInfo::Ptr>{inner});
  const auto a = DirInfo::MakeUnreadable("/a/s");
  // The mirror takes its shape from B and swaps the root path: "/b/s/t/z.xlsx" becomes
  // "/a/s/t/z.xlsx". The result keeps the order of the arguments, and the readable side comes back
  // as the same object.
  const auto [ma, mb] = DirInfo::FillUnreadable(a, b);
  EXPECT_EQ(mb, b);
  EXPECT_EQ(ma->Path(), "/a/s");
  EXPECT_EQ(ma->Files(), (std::vector<std::string>{"/a/s/y.xlsx"}));
  // The whole mirrored subtree is virtual, but only its root is unreadable, so the failure stays
  // with the folder that could not be listed.
  EXPECT_TRUE(ma->Unreadable());
  EXPECT_TRUE(ma->Virtual());
  ASSERT_EQ(ma->Subdirs().size(), 1u);
  EXPECT_EQ(ma->Subdirs()[0]->Files(), (std::vector<std::string>{"/a/s/t/z.xlsx"}));
  EXPECT_FALSE(ma->Subdirs()[0]->Unreadable());
  EXPECT_TRUE(ma->Subdirs()[0]->Virtual());
  // Both unreadable, or one already mirrored: unchanged.
  const auto b2 = DirInfo::MakeUnreadable("/b/s");
  // The comparison is by pointer: the very same nodes must come back, not equal copies.
  EXPECT_EQ(DirInfo::FillUnreadable(a, b2), std::make_pair(a, b2));
  EXPECT_EQ(DirInfo::FillUnreadable(ma, b2).first, ma);
}
