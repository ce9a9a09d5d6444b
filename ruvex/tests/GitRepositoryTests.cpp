// A real git runs the built program as its external diff driver and as its
// difftool, inside a repository made for the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "ruvex/tests/CliTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Ruvex::Cli::Testing::CliSandbox;

class GitRepository {
 public:
  explicit GitRepository(const CliSandbox& sandbox) : root_(sandbox / "repo") {
    fs::create_directories(root_);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    Git({"init", "-q"});
    Git({"config", "user.email", "tester@example.invalid"});
    Git({"config", "user.name", "Tester"});
    Git({"config", "commit.gpgsign", "false"});
    const std::string program = std::string("'") + RUVEX_CLI_EXE + "' git --lang en --no-output-files";
    Git({"config", "diff.ruvex.command", program});
    Git({"config", "difftool.ruvex.cmd", program + " \"$LOCAL\" \"$REMOTE\" \"$MERGED\""});
    sandbox.WriteFile("repo/.gitattributes", "*.xlsx diff=ruvex\n");
  }

  Ruvex::UseCase::ProcessOutcome Git(const std::vector<std::string>& words) const {
    auto outcome = Ruvex::UseCase::ProcessRunner::Run("/usr/bin/git", words, std::chrono::seconds(120), root_);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StdErr;
    return outcome;
  }
  void Put(const std::string& fixture, const std::string& name) const {
    fs::create_directories((fs::path(root_) / name).parent_path());
    fs::copy_file(fixture, fs::path(root_) / name, fs::copy_options::overwrite_existing);
  }
  void Commit() const {
    Git({"add", "-A"});
    Git({"commit", "-q", "-m", "step"});
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

bool GitInstalled() { return fs::exists("/usr/bin/git"); }

std::string RunnerFixture(const std::string& name) {
  return std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/fixtures/" + name;
}

// Every case starts from a repository with data/plan.xlsx (1900 dates) committed.
class GitRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GitInstalled()) GTEST_SKIP() << "git is not installed";
    repo_.emplace(sandbox_);
    repo_->Put(RunnerFixture("dates_1900.xlsx"), "data/plan.xlsx");
    repo_->Commit();
  }
  const GitRepository& repo() const { return *repo_; }

  CliSandbox sandbox_;

 private:
  std::optional<GitRepository> repo_;
};

}  // namespace

TEST_F(GitRepositoryTest, DiffDriverNamesBothSidesAsGitDoes) {
  const auto& repo = this->repo();

  // The old side is a temporary copy Git made: the notice names it as Git does.
  repo.Put(RunnerFixture("dates_1904.xlsx"), "data/plan.xlsx");
  auto diff = repo.Git({"diff"});
  EXPECT_EQ(diff.StdOut.rfind("Book  A:[data/plan.xlsx]  B:[data/plan.xlsx]  {differs}\n  Sheet  A:[Dates]", 0), 0u)
      << diff.StdOut;
  EXPECT_NE(diff.StdErr.find("\n  A:[data/plan.xlsx] 1900 date system  B:[data/plan.xlsx] 1904 date system\n"),
            std::string::npos)
      << diff.StdErr;
  EXPECT_EQ(diff.StdErr.find(fs::temp_directory_path().string()), std::string::npos) << diff.StdErr;

  // Only the new side cannot be read: the line says so for that side alone.
  sandbox_.WriteFile("repo/data/plan.xlsx", "not a workbook");
  diff = repo.Git({"diff"});
  EXPECT_EQ(diff.StdOut,
            "Book  A:[data/plan.xlsx]  B:[data/plan.xlsx]  {differs?}  Could not read B: Not an Excel workbook\n")
      << diff.StdOut;
}

TEST_F(GitRepositoryTest, DirectoryDiffNamesBooksRelativeToItsFolders) {
  const auto& repo = this->repo();

  // A directory diff compares Git's two temporary folders; notices name the
  // books relative to them.
  repo.Put(RunnerFixture("dates_1904.xlsx"), "data/plan.xlsx");
  const auto dirDiff = repo.Git({"difftool", "--dir-diff", "--tool=ruvex", "--no-prompt"});
  EXPECT_EQ(dirDiff.StdOut.rfind("Folder tree comparison result: {differs}\n\n"
                                 "Folder  A:[./data]  B:[./data]  {differs}\n"
                                 "  Book  A:[plan.xlsx]  B:[plan.xlsx]  {differs}\n"
                                 "    Sheet  A:[Dates]  B:[Dates]  {differs}\n",
                                 0),
            0u)
      << dirDiff.StdOut;
  EXPECT_NE(dirDiff.StdErr.find("\n  A:[./data/plan.xlsx] 1900 date system  B:[./data/plan.xlsx] 1904 date system\n"),
            std::string::npos)
      << dirDiff.StdErr;
}

TEST_F(GitRepositoryTest, AddedAndRenamedFiles) {
  const auto& repo = this->repo();
  repo.Git({"mv", "data/plan.xlsx", "data/moved.xlsx"});
  repo.Put(RunnerFixture("book_a.xlsx"), "data/new.xlsx");
  repo.Git({"add", "-A"});
  const auto staged = repo.Git({"diff", "--cached", "-M"});
  EXPECT_EQ(staged.StdOut,
            "Book  A:[data/plan.xlsx]  B:[data/moved.xlsx]  {name differs}\n"
            "Book  A:(none)  B:[data/new.xlsx]  {B only}\n");
  EXPECT_EQ(staged.StdErr, "");
}
