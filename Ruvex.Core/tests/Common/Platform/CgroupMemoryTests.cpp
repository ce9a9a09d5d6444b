#include "Ruvex.Core/Common/Platform/CgroupMemory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace Ruvex::Core::Common::Platform {
namespace {

namespace fs = std::filesystem;

// A folder laid out like the cgroup file systems, removed afterwards.
struct FakeCgroups {
  fs::path root;
  FakeCgroups() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("ruvex-cgroup-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(root);
  }
  ~FakeCgroups() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& file, const std::string& text) const {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text << "\n";
  }
};

TEST(CgroupMemory, LowestLimitOnTheWayUpCounts) {
  FakeCgroups v2;
  // A slice limited to 8 GiB, its service to 2 GiB of which 1.5 GiB are used.
  v2.Write("user.slice/memory.max", "8589934592");
  v2.Write("user.slice/memory.current", "1073741824");
  v2.Write("user.slice/run.service/memory.max", "2147483648");
  v2.Write("user.slice/run.service/memory.current", "1610612736");
  v2.Write("user.slice/run.service/worker/memory.max", "max");
  auto found = CgroupMemory::Read("0::/user.slice/run.service/worker\n", v2.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Limit, 2147483648u);
  EXPECT_EQ(found->Room(), 512u << 20);

  // In a container the process's own group is the root of what it sees.
  FakeCgroups container;
  container.Write("memory.max", "1073741824");
  container.Write("memory.current", "104857600");
  found = CgroupMemory::Read("0::/\n", container.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Limit, 1073741824u);

  // cgroup v1: the memory controller's hierarchy, shared with another one or
  // not; its "unlimited" is a number near 2^63. A path the container does not
  // show falls back to the groups above it.
  FakeCgroups v1;
  v1.Write("memory/memory.limit_in_bytes", "9223372036854771712");
  v1.Write("memory/box/memory.limit_in_bytes", "3221225472");
  v1.Write("memory/box/memory.usage_in_bytes", "1073741824");
  found = CgroupMemory::Read("4:cpu,cpuacct:/box\n3:memory:/box/job\n0::/\n", v1.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Limit, 3221225472u);
  EXPECT_EQ(found->Room(), 2147483648u);
  found = CgroupMemory::Read("7:blkio,memory:/box\n", v1.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Limit, 3221225472u);
}

TEST(CgroupMemory, NoLimitIsNone) {
  FakeCgroups none;
  none.Write("memory/memory.limit_in_bytes", "9223372036854771712");
  none.Write("a/memory.max", "max");
  EXPECT_FALSE(CgroupMemory::Read("3:memory:/\n0::/a\n", none.root.string()));
  EXPECT_FALSE(CgroupMemory::Read("", none.root.string()));
  EXPECT_FALSE(CgroupMemory::Read("garbage\n2:cpu:/x\n", none.root.string()));
}

}  // namespace
}  // namespace Ruvex::Core::Common::Platform
