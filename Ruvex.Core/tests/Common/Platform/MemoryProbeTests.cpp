#include "Ruvex.Core/Common/Platform/MemoryProbe.h"

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/tests/Common/Platform/FakeCgroups.h"

namespace Ruvex::Core::Common::Platform {
namespace {

constexpr std::uint64_t GiB = 1ull << 30;

const char* const kMemInfo =
    "MemTotal:       24572812 kB\n"
    "MemFree:         1202312 kB\n"
    "MemAvailable:   19922944 kB\n"
    "Buffers:          412108 kB\n"
    "SwapTotal:             0 kB\n";

using Testing::FakeCgroups;

TEST(MemoryProbe, ReadsTheKernelsFiguresInBytes) {
  EXPECT_EQ(MemoryProbe::MemInfoBytes(kMemInfo, "MemAvailable"), 19922944ull << 10);
  EXPECT_EQ(MemoryProbe::MemInfoBytes(kMemInfo, "MemTotal"), 24572812ull << 10);
  // A name is matched whole, up to its colon.
  EXPECT_FALSE(MemoryProbe::MemInfoBytes(kMemInfo, "Mem"));
  EXPECT_FALSE(MemoryProbe::MemInfoBytes(kMemInfo, "Cached"));
  EXPECT_FALSE(MemoryProbe::MemInfoBytes("MemAvailable: lots kB\n", "MemAvailable"));
  EXPECT_FALSE(MemoryProbe::MemInfoBytes("", "MemAvailable"));
}

// The lower of the kernel's available memory and the room under the
// process's cgroup limit counts, for cgroup v1 and v2 alike.
TEST(MemoryProbe, TheCgroupsRoomCountsWhenItIsLower) {
  FakeCgroups v1;
  v1.Write("memory/job/memory.limit_in_bytes", 4 * GiB);
  v1.Write("memory/job/memory.usage_in_bytes", GiB);
  auto figures = MemoryProbe::Read(kMemInfo, "4:memory:/job\n0::/\n", v1.root.string());
  ASSERT_TRUE(figures.Group);
  EXPECT_EQ(figures.MemAvailable, 19922944ull << 10);
  EXPECT_EQ(figures.Available(), 3 * GiB);

  FakeCgroups v2;
  v2.Write("run.slice/memory.max", 64 * GiB);
  v2.Write("run.slice/memory.current", GiB);
  figures = MemoryProbe::Read(kMemInfo, "0::/run.slice\n", v2.root.string());
  ASSERT_TRUE(figures.Group);
  EXPECT_EQ(figures.Available(), 19922944ull << 10);

  // No limit, no cgroup file systems: the kernel's figure alone.
  FakeCgroups none;
  figures = MemoryProbe::Read(kMemInfo, "4:memory:/job\n0::/\n", none.root.string());
  EXPECT_FALSE(figures.Group);
  EXPECT_EQ(figures.Available(), 19922944ull << 10);
  EXPECT_FALSE(MemoryProbe::Read("", "", none.root.string()).Available());
}

// The available memory the guards judge by is the installed probe's.
TEST(MemoryProbe, InstalledFiguresAreWhatTheGuardsSee) {
  const MemoryProbe::Override probe({20 * GiB, 24 * GiB, CgroupMemory{2 * GiB, GiB / 2}});
  EXPECT_EQ(MemoryGuard::AvailableBytes(), GiB + GiB / 2);
  {
    const MemoryProbe::Override inner({GiB, 24 * GiB, std::nullopt});
    EXPECT_EQ(MemoryGuard::AvailableBytes(), GiB);
  }
  EXPECT_EQ(MemoryGuard::AvailableBytes(), GiB + GiB / 2);
  EXPECT_THROW(MemoryGuard::EnsureAvailable(GiB + GiB * 2 / 5), InsufficientMemoryException);
}

}  // namespace
}  // namespace Ruvex::Core::Common::Platform
