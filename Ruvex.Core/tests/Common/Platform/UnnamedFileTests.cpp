/*
 * Writes files that have no name in their folder until they are complete, then gives them one, and
 * checks what the folder holds at each stage. Data goes in through Write; LinkAs then refuses a
 * taken name, while ReplaceAs takes it over. A killed process and a failed write must both leave
 * the folder empty.
 */
#include "Ruvex.Core/Common/Platform/UnnamedFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

namespace Ruvex::Core::Common::Platform {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed with its contents at the end. Names sorts what it lists
// because directory_iterator gives no fixed order.
struct Folder {
  fs::path path;
  Folder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("ruvex-unnamed-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UnnamedFile, AProcessKilledWhileWritingLeavesNothing) {
  Folder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL runs no destructors, so the 8 MiB written here must vanish without any help from the
    // child's code.
    UnnamedFile file(folder / "copy.xlsx", 0600);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) file.Write(block.data(), block.size());
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child got as far as the kill; an ordinary exit would make the empty folder
  // meaningless.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(folder.Names().empty());
}

TEST(UnnamedFile, LinksWithoutReplacingOrReplacesAtOnce) {
  Folder folder;
  // With no umask bits to hide behind, the 0600 checked below has to come from the constructor's
  // argument.
  const mode_t saved = ::umask(0);
  {
    UnnamedFile file(folder / "report.xlsx", 0600);
    file.Write("new", 3);
    EXPECT_TRUE(folder.Names().empty());
    file.LinkAs();
  }
  ::umask(saved);
  EXPECT_EQ(Read(folder / "report.xlsx"), "new");
  EXPECT_EQ(fs::status(folder / "report.xlsx").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  {
    UnnamedFile again(folder / "report.xlsx", 0600);
    again.Write("other", 5);
    try {
      again.LinkAs();
      ADD_FAILURE() << "replaced an existing file";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_exists);
    }
  }
  EXPECT_EQ(Read(folder / "report.xlsx"), "new");
  {
    UnnamedFile record(folder / "report.xlsx", 0644);
    record.Write("replaced", 8);
    record.ReplaceAs();
  }
  EXPECT_EQ(Read(folder / "report.xlsx"), "replaced");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.xlsx"});
}

// A disk that fills up (a file size limit here) fails naming the file the
// user asked for, not a temporary one.
TEST(UnnamedFile, FailuresNameTheDestination) {
  Folder folder;
  const std::string report = folder / "【b4kz】report.xlsx";
  // The default action of SIGXFSZ ends the process; ignored, it lets the oversized write fail with
  // an error instead.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowers the soft limit alone, since an unprivileged process could not raise a lowered hard
  // limit again. The 8192-byte block is twice what fits.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Kept outside the try block so that the checks run after the old limit and handler are back.
  std::string message;
  try {
    UnnamedFile file(report, 0600);
    const std::string block(8192, 'x');
    file.Write(block.data(), block.size());
  } catch (const std::system_error& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(message.find(report), std::string::npos) << message;
  EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace Ruvex::Core::Common::Platform
