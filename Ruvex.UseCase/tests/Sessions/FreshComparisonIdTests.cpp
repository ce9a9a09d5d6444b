#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using Ruvex::Core::Common::ComparisonId;
using Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

ComparisonId::Source Seeded(std::vector<std::string> ids) {
  auto next = std::make_shared<std::size_t>(0);
  return [ids = std::move(ids), next] { return ids[std::min(ids.size() - 1, (*next)++)]; };
}

}  // namespace

TEST(FreshComparisonId, AnIdOfAWorkRootFolderAnOutputFolderOrAKeptSessionIsDrawnAgain) {
  TempFolder dir;
  fs::create_directories(dir / "work/20250101-120000-000-bbbb");
  fs::create_directories(dir / "out/20250101-120000-000-cccc");
  // Other names of the folders do not count: an older form, a file, a stray name.
  fs::create_directories(dir / "work/20250101-120000-0dddd0ff");
  fs::create_directories(dir / "work/logs");
  Testing::WriteText(dir / "work/20250101-120000-000-ffff", "");
  const auto kept = [](std::string_view id) { return id == "gggg"; };
  {
    const auto bound = ComparisonId::DrawFrom(Seeded({"bbbb", "cccc", "gggg", "ffff"}));
    EXPECT_EQ(FreshComparisonId::Draw({.WorkRoot = dir / "work", .OutputFolder = dir / "out", .IsKept = kept}), "ffff");
  }
  {
    // Without the output folder, its IDs are free.
    const auto bound = ComparisonId::DrawFrom(Seeded({"bbbb", "cccc"}));
    EXPECT_EQ(FreshComparisonId::Draw({.WorkRoot = dir / "work"}), "cccc");
  }
  {
    // A work root that does not exist yet has no IDs.
    const auto bound = ComparisonId::DrawFrom(Seeded({"bbbb"}));
    EXPECT_EQ(FreshComparisonId::Draw({.WorkRoot = dir / "none"}), "bbbb");
  }
}
