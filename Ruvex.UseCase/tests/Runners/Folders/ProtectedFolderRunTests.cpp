// Folder and tree runs over password-protected workbooks: passwords by full
// path, a pair that cannot be opened does not stop the run, and the paths
// whose password was wrong come back as rejected.

#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;

// Each password ends in a letter outside ASCII, so the runs also cover passwords whose encoding
// matters. They have to be the ones the protected fixtures were encrypted with.
const std::string kFolderPasswordA = "pass-A-Ä";
const std::string kFolderPasswordB = "pass-B-ß";

std::string FolderFixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

// The tests compare error texts word for word, so the fixture holds the language at English for
// each test and puts the earlier one back afterwards. GoogleTest builds a new fixture object per
// test, so each test also gets its own temporary folder and may reuse run ids such as "000-k3pz"
// without meeting another test's output.
class ProtectedFolderRunTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the language is set, or TearDown would restore "en" instead of what was there.
    saved_ = Localization::Loc::Language();
    Localization::Loc::SetLanguage("en");
  }
  void TearDown() override { Localization::Loc::SetLanguage(saved_); }

  // A protected Book.xlsx and a plain Plain.xlsx in each folder.
  static void Lay(const std::string& folderA, const std::string& folderB) {
    // Missing parents are created too, and an existing folder is accepted, which lets the tree
    // test call Lay again for a level below. The copies are stricter: copy_file throws when the
    // target exists, so each pair of folders can be laid only once.
    for (const auto& folder : {folderA, folderB}) fs::create_directories(folder);
    fs::copy_file(FolderFixture("book_a_protected.xlsx"), folderA + "/Book.xlsx");
    fs::copy_file(FolderFixture("book_b_protected.xlsx"), folderB + "/Book.xlsx");
    fs::copy_file(FolderFixture("book_a.xlsx"), folderA + "/Plain.xlsx");
    fs::copy_file(FolderFixture("book_b.xlsx"), folderB + "/Plain.xlsx");
  }

  // Runs root/A against root/B with the pairing that Prepare proposes. Null `passwords` means a
  // run with none at all. The part of `id` after its dash turns up in the names of the copies:
  // "000-k3pz" gives files marked 【k3pz】.
  FolderComparisonResult RunFolders(const std::string& root, const std::map<std::string, std::string>* passwords,
                                    const std::string& id) {
    // Execute gets raw pointers to the context and to the pairing inside it, so the context has to
    // stay alive until the call returns.
    const auto context = FolderComparisonRunner::Prepare(root + "/A", root + "/B", {});
    return FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, dir_ / ("20261217-120000-" + id),
                                           {.Colors = &Excel::PaintColors::Default(), .Passwords = passwords});
  }

  std::string saved_;
  Testing::TempFolder dir_;
};

TEST_F(ProtectedFolderRunTests, PasswordsByFullPathOpenTheirBooks) {
  const std::string root = dir_ / "in";
  Lay(root + "/A", root + "/B");
  // Both sides hold a file called Book.xlsx, so only the full path tells the two passwords apart.
  // The keys are spelled exactly as the runner gets its folders: root, "/A" or "/B", then the file
  // name.
  const std::map<std::string, std::string> passwords = {{root + "/A/Book.xlsx", kFolderPasswordA},
                                                        {root + "/B/Book.xlsx", kFolderPasswordB}};
  const std::uint64_t before = Excel::Crypto::PasswordKeyDerivation::Count();
  const auto result = RunFolders(root, &passwords, "000-k3pz");
  // Reading the pair decrypts each book once; painting takes what it decrypted.
  EXPECT_EQ(Excel::Crypto::PasswordKeyDerivation::Count() - before, 2u);
  const auto& pairs = *result.Comparison.BookPairs;
  // An assertion that ends the test here, because the lines below index into the list. Book comes
  // first and Plain second.
  ASSERT_EQ(pairs.size(), 2u);
  ASSERT_TRUE(pairs[0].Comparison) << pairs[0].ToString();
  EXPECT_TRUE(pairs[0].HasCertainDiff());
  EXPECT_TRUE(result.RejectedPasswords.empty());
  for (const auto& copy : result.OutputPaths) EXPECT_FALSE(Excel::WorkbookCrypto::IsEncrypted(copy)) << copy;
}

TEST_F(ProtectedFolderRunTests, AWrongPasswordIsRejectedAndAMissingOneIsNot) {
  const std::string root = dir_ / "in";
  Lay(root + "/A", root + "/B");
  // A's password is right, so the error text and the rejected list must speak of B alone.
  const std::map<std::string, std::string> wrongB = {{root + "/A/Book.xlsx", kFolderPasswordA},
                                                     {root + "/B/Book.xlsx", "wrong"}};
  const auto wrong = RunFolders(root, &wrongB, "000-k3pz");
  const auto& pairs = *wrong.Comparison.BookPairs;
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].Error, "Could not read B: Incorrect password");
  EXPECT_TRUE(pairs[1].Comparison) << "the run went on";
  EXPECT_EQ(wrong.RejectedPasswords, (std::vector<std::string>{root + "/B/Book.xlsx"}));
  // Both files of the unread pair are copied as they are.
  EXPECT_TRUE(fs::exists(dir_ / "20261217-120000-000-k3pz/【A】A/【k3pz】【A-1】Book.xlsx"));
  EXPECT_TRUE(fs::exists(dir_ / "20261217-120000-000-k3pz/【B】B/【k3pz】【B-1】Book.xlsx"));

  // Same input with a new id, so the output goes to a fresh folder. With no passwords both sides
  // fail, and the expected text holds both messages, A's before B's with two spaces between:
  // failing on A does not keep B from being tried.
  const auto none = RunFolders(root, nullptr, "001-k3pq");
  EXPECT_EQ((*none.Comparison.BookPairs)[0].Error,
            "Could not read A: The workbook is password-protected  Could not read B: The workbook is "
            "password-protected");
  // Only a password that was given and did not fit counts as rejected; here none was given.
  EXPECT_TRUE(none.RejectedPasswords.empty());
}

TEST_F(ProtectedFolderRunTests, TreeRunsCollectRejectedPasswordsFromEveryLevel) {
  const std::string root = dir_ / "tree";
  Lay(root + "/A", root + "/B");
  Lay(root + "/A/sub", root + "/B/sub");
  // Book.xlsx now exists on two levels and only A's copy in "sub" gets a wrong password. A lookup
  // by bare file name could not give the result expected below.
  const std::map<std::string, std::string> passwords = {{root + "/A/Book.xlsx", kFolderPasswordA},
                                                        {root + "/B/Book.xlsx", kFolderPasswordB},
                                                        {root + "/A/sub/Book.xlsx", "wrong"},
                                                        {root + "/B/sub/Book.xlsx", kFolderPasswordB}};
  const auto context = TreeComparisonRunner::Prepare(root + "/A", root + "/B", {});
  const auto result = TreeComparisonRunner::Execute(
      context.get(), dir_ / "20261217-120000-002-k3pr",
      {.Colors = &Excel::PaintColors::Default(), .Passwords = &passwords, .WriteOutputs = false});
  ASSERT_TRUE((*result.Comparison.BookPairs)[0].Comparison) << "the top level opened";
  ASSERT_EQ(result.Comparison.DirPairs->size(), 1u);
  const auto& sub = *(*result.Comparison.DirPairs)[0].Comparison;
  EXPECT_EQ((*sub.BookPairs)[0].Error, "Could not read A: Incorrect password");
  // The failure happened one level down, yet its path is expected in the list of the whole tree's
  // result.
  EXPECT_EQ(result.RejectedPasswords, (std::vector<std::string>{root + "/A/sub/Book.xlsx"}));
}

}  // namespace
}  // namespace Ruvex::UseCase
