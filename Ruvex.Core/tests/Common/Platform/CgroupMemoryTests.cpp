#include "Ruvex.Core/Common/Platform/CgroupMemory.h"

#include <gtest/gtest.h>

#include "Ruvex.Core/tests/Common/Platform/FakeCgroups.h"

namespace Ruvex::Core::Common::Platform {
namespace {

using Testing::FakeCgroups;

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

// A group's usage counts the page cache of the files its programs read and
// wrote; the kernel drops the cache it has not touched lately before it runs
// short, so that cache is room too (as the kernel's own MemAvailable counts it).
TEST(CgroupMemory, CacheTheKernelCanDropIsRoom) {
  FakeCgroups v2;
  // 4 GiB, 3 GiB used, of which 2.5 GiB inactive file cache.
  v2.Write("job/memory.max", "4294967296");
  v2.Write("job/memory.current", "3221225472");
  v2.Write("job/memory.stat", "anon 536870912\nfile 2684354560\ninactive_anon 0\ninactive_file 2684354560");
  auto found = CgroupMemory::Read("0::/job\n", v2.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Room(), 3584ull << 20);

  // cgroup v1 counts the group's whole subtree as total_inactive_file.
  FakeCgroups v1;
  v1.Write("memory/box/memory.limit_in_bytes", "4294967296");
  v1.Write("memory/box/memory.usage_in_bytes", "3221225472");
  v1.Write("memory/box/memory.stat", "cache 2684354560\ninactive_file 1073741824\ntotal_inactive_file 2684354560");
  found = CgroupMemory::Read("3:memory:/box\n", v1.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Room(), 3584ull << 20);

  // A statistic past the usage (the files are read at different moments)
  // leaves no usage, not a negative one; a damaged one counts nothing.
  FakeCgroups odd;
  odd.Write("a/memory.max", "1073741824");
  odd.Write("a/memory.current", "104857600");
  odd.Write("a/memory.stat", "inactive_file 209715200");
  odd.Write("b/memory.max", "1073741824");
  odd.Write("b/memory.current", "104857600");
  odd.Write("b/memory.stat", "inactive_file x12");
  found = CgroupMemory::Read("0::/a\n", odd.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Room(), 1073741824u);
  found = CgroupMemory::Read("0::/b\n", odd.root.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Room(), 1073741824u - 104857600u);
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
