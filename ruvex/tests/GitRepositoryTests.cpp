// A real git runs the built program as its external diff driver and as its
// difftool, inside a repository made for the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "ruvex/CliUsage.h"
#include "ruvex/tests/CliTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Ruvex::Cli::Testing::CliSandbox;

// The difftool command every text that shows the set-up gives: Git sets its
// variables in the shell that runs the command without exporting them, so the
// command must pass them on.
const std::string kDifftoolCommand = "ruvex git \"$LOCAL\" \"$REMOTE\" \"$MERGED\"";

// The shown command with ruvex's name replaced by this build's program and the
// options of a test run put after "git".
std::string Runnable(const std::string& shown) {
  const std::string prefix = "ruvex git ";
  EXPECT_EQ(shown.rfind(prefix, 0), 0u) << shown;
  return std::string("'") + RUVEX_CLI_EXE + "' git --lang en --no-output-files " + shown.substr(prefix.size());
}

class GitRepository {
 public:
  GitRepository(const CliSandbox& sandbox, bool diffAttribute) : root_(sandbox / "repo") {
    fs::create_directories(root_);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    Git({"init", "-q"});
    Git({"config", "user.email", "tester@example.invalid"});
    Git({"config", "user.name", "Tester"});
    Git({"config", "commit.gpgsign", "false"});
    Git({"config", "diff.ruvex.command", Runnable("ruvex git ")});
    Git({"config", "difftool.ruvex.cmd", Runnable(kDifftoolCommand)});
    if (diffAttribute) sandbox.WriteFile("repo/.gitattributes", "*.xlsx diff=ruvex\n");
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

std::string RunnerFixture(const std::string& name) {
  return std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/fixtures/" + name;
}

// Every case starts from a repository with data/plan.xlsx (1900 dates)
// committed and the diff=ruvex attribute set for workbooks.
class GitRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // scripts/setup installs git; a machine without it fails here.
    ASSERT_TRUE(fs::exists("/usr/bin/git")) << "git is not installed: run scripts/setup";
    repo_.emplace(sandbox_, DiffAttribute());
    repo_->Put(RunnerFixture("dates_1900.xlsx"), "data/plan.xlsx");
    repo_->Commit();
  }
  virtual bool DiffAttribute() const { return true; }
  const GitRepository& repo() const { return *repo_; }

  CliSandbox sandbox_;

 private:
  std::optional<GitRepository> repo_;
};

// The same, with the attribute set or not: difftool works either way (with
// it, Git runs the diff driver for a single file).
class GitDifftoolTest : public GitRepositoryTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool DiffAttribute() const override { return GetParam(); }
};

// The difftool command line of a text: what follows "cmd = " up to the end
// of its line or the closing bracket (full-width in Japanese and Chinese).
std::string DifftoolCommandIn(const std::string& text) {
  const auto at = text.find("cmd = ");
  if (at == std::string::npos) return "";
  const auto start = at + 6;
  auto end = text.find_first_of(")\n", start);
  end = std::min(end, text.find("\xEF\xBC\x89", start));  // U+FF09
  std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!command.empty() && command.back() == ' ') command.pop_back();
  return command;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(GitSetUp, EveryTextShowsTheDifftoolCommandThatPassesGitsVariables) {
  using Ruvex::Localization::Loc;
  for (const std::string language : {"ja", "en", "zh"}) {
    EXPECT_EQ(DifftoolCommandIn(Loc::GetFor(language, "Cli.Git.BadArgs")), kDifftoolCommand) << language;
  }
  const std::string previous = Loc::Language();
  for (const std::string language : {"ja", "en", "zh"}) {
    Loc::SetLanguage(language);
    std::string help = DifftoolCommandIn(Ruvex::Cli::CliUsage::Text());
    const std::string open = "--open-books ";
    if (const auto at = help.find(open); at != std::string::npos) help.erase(at, open.size());
    EXPECT_EQ(help, kDifftoolCommand) << language;
  }
  Loc::SetLanguage(previous);
  EXPECT_EQ(DifftoolCommandIn(ReadWholeFile(std::string(RUVEX_SOURCE_DIR) + "/README.md")), kDifftoolCommand);
}

TEST_P(GitDifftoolTest, DifftoolComparesTheChangedWorkbook) {
  const auto& repo = this->repo();
  repo.Put(RunnerFixture("dates_1904.xlsx"), "data/plan.xlsx");
  const auto difftool = repo.Git({"difftool", "--tool=ruvex", "--no-prompt"});
  EXPECT_EQ(difftool.StdOut.rfind("Book  A:[data/plan.xlsx]  B:[data/plan.xlsx]  {differs}\n  Sheet  A:[Dates]", 0), 0u)
      << difftool.StdOut << difftool.StdErr;
  EXPECT_EQ(difftool.StdErr.find("Invalid arguments"), std::string::npos) << difftool.StdErr;

  // Without arguments the variables come from the environment, when a
  // wrapper exports them.
  repo.Git({"config", "difftool.ruvex.cmd", "export LOCAL REMOTE MERGED; " + Runnable("ruvex git ")});
  const auto exported = repo.Git({"difftool", "--tool=ruvex", "--no-prompt"});
  EXPECT_EQ(exported.StdOut, difftool.StdOut) << exported.StdErr;
}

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

TEST_P(GitDifftoolTest, DirectoryDiffNamesBooksRelativeToItsFolders) {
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

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheDiffAttribute, GitDifftoolTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return test.param ? "DiffAttribute" : "NoDiffAttribute";
                         });
