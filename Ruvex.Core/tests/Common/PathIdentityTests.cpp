/*
 * Tests when two paths count as the same: by their normalised text, or because they lead to the
 * same existing file. The fixture supplies real files for the link cases. The scoped case override
 * is tested with paths that need not exist, including how it reaches other threads and the
 * comparer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"

using namespace Ruvex::Core::Common;
namespace fs = std::filesystem;

namespace {
class PathIdentityFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("ruvex-paths-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The two names must be two files, so the temporary folder has to lie on a case-sensitive file
    // system.
    std::ofstream(dir_ / "a.xlsx") << "a";
    std::ofstream(dir_ / "A.xlsx") << "A";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};
}  // namespace

TEST_F(PathIdentityFiles, CaseMattersByDefaultAndTheSameFileIsTheSameFile) {
  EXPECT_FALSE(PathIdentity::IgnoreCase());
  EXPECT_FALSE(PathIdentity::SameFullPath(P("a.xlsx"), P("A.xlsx")));
  // The folder "sub" does not exist, so this holds only if the path is normalised as text.
  EXPECT_TRUE(PathIdentity::SameFullPath(P("a.xlsx"), (dir_ / "sub" / ".." / "." / "a.xlsx").string()));

  fs::create_hard_link(dir_ / "a.xlsx", dir_ / "hard.xlsx");
  fs::create_symlink(dir_ / "A.xlsx", dir_ / "link.xlsx");
  EXPECT_TRUE(PathIdentity::SameFullPath(P("a.xlsx"), P("hard.xlsx")));
  EXPECT_TRUE(PathIdentity::SameFullPath(P("link.xlsx"), P("A.xlsx")));
  EXPECT_FALSE(PathIdentity::SameFullPath(P("link.xlsx"), P("a.xlsx")));
  // Two missing files must not count as the same merely because neither can be looked up.
  EXPECT_FALSE(PathIdentity::SameFullPath(P("missing1.xlsx"), P("missing2.xlsx")));

  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  EXPECT_TRUE(PathIdentity::SameFullPath("a.xlsx", P("a.xlsx")));
  // The current directory belongs to the whole process, so it is put back before TearDown deletes
  // the folder.
  fs::current_path(previous);

  EXPECT_THROW(PathIdentity::SameFullPath("", "x"), ArgumentException);
}

TEST(PathIdentity, TheCaseOverrideIsScopedToItsRun) {
  {
    auto ignoring = PathIdentity::OverrideIgnoreCase(true);
    EXPECT_TRUE(PathIdentity::SameFullPath("/Users/x/Book.xlsx", "/users/X/./book.XLSX"));
    bool elsewhere = true;
    std::thread([&] { elsewhere = PathIdentity::IgnoreCase(); }).join();
    EXPECT_FALSE(elsewhere);
    // A plain thread does not see the override; RunContext::Wrap carries it over.
    std::thread(RunContext::Wrap([&] { elsewhere = PathIdentity::IgnoreCase(); })).join();
    EXPECT_TRUE(elsewhere);

    const auto comparer = PathIdentity::Comparer();
    EXPECT_TRUE(comparer.Equals("/A/b.xlsx", "/a/B.XLSX"));
    // Paths that compare equal must hash equal, or a hash table would miss them.
    EXPECT_EQ(comparer.Hash("/A/b.xlsx"), comparer.Hash("/a/B.XLSX"));
  }
  EXPECT_FALSE(PathIdentity::SameFullPath("/Users/x/Book.xlsx", "/users/X/./book.XLSX"));
  // This comparer is made after the override has ended, so names differing only in case stay
  // separate keys.
  std::map<std::string, int, PathIdentity::PathComparer> byPath(PathIdentity::Comparer());
  byPath["/a.xlsx"] = 1;
  byPath["/A.xlsx"] = 2;
  EXPECT_EQ(byPath.size(), 2u);
}
