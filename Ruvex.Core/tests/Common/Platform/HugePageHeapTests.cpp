/*
 * Checks both ends of a restart that switches on glibc's huge-page malloc. Before it, a function
 * of the current tunables, a mark and the kernel's mode text yields the GLIBC_TUNABLES value to
 * restart with, or nothing for no restart. After it, Start reads the mark from the real process
 * environment, puts the caller's tunables back and removes the mark.
 */
#include "Ruvex.Core/Common/Platform/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Ruvex::Core::Common::Platform {
namespace {

TEST(HugePageHeap, RestartTunables) {
  const std::string madvise = "always [madvise] never\n";
  struct Case {
    const char* tunables;
    const char* mark;
    std::string mode;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, nullptr, madvise, "glibc.malloc.hugetlb=1"},
      {"", nullptr, "[always] madvise never", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", nullptr, madvise, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      // The user's own choice stands, even "off".
      {"glibc.malloc.hugetlb=0", nullptr, madvise, std::nullopt},
      // Already restarted: never a second time.
      {nullptr, "-", madvise, std::nullopt},
      {nullptr, nullptr, "always madvise [never]", std::nullopt},
      {nullptr, nullptr, "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HugePageHeap::RestartTunables(c.tunables, c.mark, c.mode), c.expected)
        << (c.tunables ? c.tunables : "(none)") << " / " << c.mode;
}

// The restarted process hands its children the environment it was given.
TEST(HugePageHeap, RestartedProcessPutsBackCallerTunables) {
  char name[] = "ruvex";
  char* argv[] = {name, nullptr};
  const char* saved = std::getenv("GLIBC_TUNABLES");
  // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string before = saved ? saved : "";

  ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  ::setenv(HugePageHeap::MarkVariable, "+glibc.malloc.arena_max=2", 1);
  HugePageHeap::Start(argv);
  ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
  EXPECT_EQ(std::getenv(HugePageHeap::MarkVariable), nullptr);

  ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  ::setenv(HugePageHeap::MarkVariable, "-", 1);
  // A mark of "-" stands for a caller without tunables, so the variable must be gone, not empty.
  HugePageHeap::Start(argv);
  EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_EQ(std::getenv(HugePageHeap::MarkVariable), nullptr);

  // With nothing saved there is nothing to restore: the second Start has already unset the
  // variable.
  if (saved) ::setenv("GLIBC_TUNABLES", before.c_str(), 1);
}

}  // namespace
}  // namespace Ruvex::Core::Common::Platform
