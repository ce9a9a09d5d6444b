#include <gtest/gtest.h>

#include <map>

#include "ruvex/GitInvocation.h"

using Ruvex::Cli::GitInvocation;
using Ruvex::Cli::GitInvocationKind;

namespace {

std::optional<GitInvocation> ParseGitWords(const std::vector<std::string>& words,
                                           std::map<std::string, std::string> env = {}) {
  return GitInvocation::Parse(words, [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace

TEST(GitInvocation, SevenWordForms) {
  auto call = ParseGitWords({"book.xlsx", "/tmp/old", "abc", "100644", "book.xlsx", "def", "100644"});
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Kind, GitInvocationKind::Modified);
  EXPECT_EQ(call->OldFile, "/tmp/old");
  EXPECT_EQ(call->NewFile, "book.xlsx");
  EXPECT_TRUE(call->HasRepoPath);

  call = ParseGitWords({"new.xlsx", "/dev/null", ".", ".", "new.xlsx", "def", "100644"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Added);
  EXPECT_EQ(call->OldFile, std::nullopt);
  call = ParseGitWords({"new.xlsx", "/tmp/x", ".", ".", "new.xlsx", "def", "100644"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Added);
  call = ParseGitWords({"gone.xlsx", "/tmp/x", "abc", "100644", "NUL", ".", "."});
  EXPECT_EQ(call->Kind, GitInvocationKind::Deleted);
  EXPECT_EQ(call->NewFile, std::nullopt);
  call = ParseGitWords({"gone.xlsx", "/tmp/x", "abc", "100644", "C:\\tmp\\nUl", "x", "100644"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Deleted);
  // Both sides absent: the old side is tested first.
  call = ParseGitWords({"p", "/dev/null", ".", ".", "/dev/null", ".", "."});
  EXPECT_EQ(call->Kind, GitInvocationKind::Added);
}

TEST(GitInvocation, RenamesUnmergedAndRefusals) {
  for (std::size_t n : {8u, 9u}) {
    std::vector<std::string> words{
        "old/a.xlsx", "/tmp/1", "h", "100644", "/tmp/2", "h", "100644", "new/b.xlsx", "similarity index 90%"};
    words.resize(n);
    auto call = ParseGitWords(words);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Kind, GitInvocationKind::Renamed);
    EXPECT_EQ(call->Path, "old/a.xlsx");
    EXPECT_EQ(call->NewPath, "new/b.xlsx");
  }
  auto call = ParseGitWords({"conflicted.xlsx"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Unmerged);
  for (std::size_t n : {4u, 5u, 6u}) EXPECT_FALSE(ParseGitWords(std::vector<std::string>(n, "w")));
  EXPECT_FALSE(ParseGitWords({}));
  EXPECT_FALSE(ParseGitWords({}, {{"LOCAL", ""}, {"REMOTE", "r"}}));
}

TEST(GitInvocation, DifftoolWordsAndEnvironment) {
  auto call = ParseGitWords({"/tmp/l.xlsx", "/tmp/r.xlsx"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Difftool);
  EXPECT_EQ(call->Path, "/tmp/r.xlsx");
  EXPECT_FALSE(call->HasRepoPath);
  call = ParseGitWords({"/tmp/l.xlsx", "/tmp/r.xlsx", "dir/book.xlsx"});
  EXPECT_EQ(call->Path, "dir/book.xlsx");
  EXPECT_TRUE(call->HasRepoPath);
  call = ParseGitWords({"/dev/null", "/tmp/r.xlsx", ""});
  EXPECT_EQ(call->Kind, GitInvocationKind::Added);
  EXPECT_EQ(call->Path, "/tmp/r.xlsx");
  call = ParseGitWords({"/tmp/l.xlsx", "nul"});
  EXPECT_EQ(call->Kind, GitInvocationKind::Deleted);
  EXPECT_EQ(call->Path, "/tmp/l.xlsx");

  call = ParseGitWords({}, {{"LOCAL", "/dev/null"}, {"REMOTE", "/tmp/r"}, {"MERGED", "m.xlsx"}});
  ASSERT_TRUE(call);
  EXPECT_EQ(call->Kind, GitInvocationKind::Difftool);
  EXPECT_EQ(call->Path, "m.xlsx");
  EXPECT_EQ(call->OldFile, "/dev/null");
  EXPECT_TRUE(call->HasRepoPath);
}
