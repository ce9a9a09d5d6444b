/*
 * Tests how comparison IDs are drawn, recognised and parsed, and how result folder names are built
 * from them and read back. Most drawing tests replace the random source through DrawFrom with a
 * fixed list from Seeded, which makes the outcome exact; the first test samples the real source
 * and judges it statistically.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/ResultFolder.h"

using namespace Ruvex::Core::Common;

TEST(ComparisonId, DrawsUniformlyFromItsAlphabet) {
  // Chi-square over 100,000 IDs, per character position (29 degrees of
  // freedom). 90 lies far beyond the 1e-6 quantile (about 78), so a sound
  // generator practically never fails while a biased one (such as value % 30
  // of a raw byte) does.
  constexpr int kDraws = 100'000;
  std::array<std::array<int, 30>, 4> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const std::string id = ComparisonId::New();
    // Has to be an assertion that stops the test: a character outside the alphabet would make find
    // return npos, which the next line uses as an index.
    ASSERT_TRUE(ComparisonId::IsIssuedShape(id)) << id;
    for (int p = 0; p < 4; ++p) ++counts[p][ComparisonId::Alphabet.find(id[p])];
  }
  const double expected = kDraws / 30.0;
  for (const auto& position : counts) {
    double chiSquare = 0;
    // Each of the 30 characters is expected about 3333 times per position. Every cell adds its
    // squared deviation divided by that number.
    for (const int observed : position) chiSquare += (observed - expected) * (observed - expected) / expected;
    EXPECT_LT(chiSquare, 90.0);
  }
}

TEST(ComparisonId, ShapesAndParsing) {
  // These break the shape by upper case, length, the letters a and l, emptiness or a suffix. The
  // last one is still accepted by TryParse below, which splits the suffix off.
  for (const char* bad : {"3KQ9", "3kq", "3kq9x", "3kqa", "3kql", "", "3kq9-oa"})
    EXPECT_FALSE(ComparisonId::IsIssuedShape(bad)) << bad;
  EXPECT_TRUE(ComparisonId::IsIssuedShape("3kq9"));

  struct Case {
    const char* text;
    bool ok;
    const char* id;
    std::optional<std::string> suffix;
  } cases[] = {
      {"3kq9", true, "3kq9", std::nullopt}, {"3kq9-oa", true, "3kq9", "oa"},      {"3kq9-ob", true, "3kq9", "ob"},
      {"3kq9-oc", false, "", std::nullopt}, {"3kq9_oa", false, "", std::nullopt}, {"3KQ9-oa", false, "", std::nullopt},
      {"", false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Starting from junk shows that TryParse overwrites both outputs even when it fails.
    std::string id = "junk";
    std::optional<std::string> suffix = "junk";
    EXPECT_EQ(ComparisonId::TryParse(c.text, id, suffix), c.ok) << c.text;
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(suffix, c.suffix);
  }
}

TEST(ResultFolder, NamesAndTheirIds) {
  using namespace std::chrono;
  const ResultFolder::LocalTime time = local_days{2025y / January / 31} + 14h + 25min + 1s + 7ms;
  EXPECT_EQ(ResultFolder::Name(time, "3kq9"), "20250131-142501-007-3kq9");
  // The year is padded to four digits and the milliseconds keep three. Name puts in the ID as
  // given, without requiring the issued shape.
  EXPECT_EQ(ResultFolder::Name(local_days{999y / December / 31} + 23h + 59min + 59s + 999ms, "x"),
            "09991231-235959-999-x");
  EXPECT_EQ(ResultFolder::IdOf("20250131-142501-007-3kq9"), "3kq9");
  EXPECT_EQ(ResultFolder::IdOf("20240229-000000-000-bbbb"), "bbbb");
  // Among the faults are days that do not exist (31 February, 29 February 2023), hour 24, minute
  // 60, year 0, milliseconds that are not three digits, a wrong separator and an upper-case ID.
  for (const char* name :
       {"20250231-142501-007-3kq9", "20250131-142501-07-3kq9x", "20250131-142501-0a1b2c3d", "20250131-242501-007-3kq9",
        "20250131-146001-007-3kq9", "00000131-142501-007-3kq9", "20250131-142501-007-3KQ9", "20250131-142501-0x7-3kq9",
        "20250131+142501-007-3kq9", "20230229-000000-000-bbbb", ""})
    EXPECT_EQ(ResultFolder::IdOf(name), std::nullopt) << name;
  // One trailing separator of either kind is ignored, and only the last path component counts.
  EXPECT_EQ(ResultFolder::IdOfPath("/work/results/20250131-142501-007-3kq9/"), "3kq9");
  EXPECT_EQ(ResultFolder::IdOfPath("20250131-142501-007-3kq9\\"), "3kq9");
  EXPECT_EQ(ResultFolder::IdOfPath("/work/20250131-142501-007-3kq9/x"), std::nullopt);
}

TEST(ResultFolder, LegacyNames) {
  // The legacy form ends in eight lower-case hex digits, and its date is checked too: 32 January
  // fails.
  EXPECT_TRUE(ResultFolder::IsLegacyName("20250131-142501-0a1b2c3d"));
  EXPECT_FALSE(ResultFolder::IsLegacyName("20250131-142501-0A1B2C3D"));
  EXPECT_FALSE(ResultFolder::IsLegacyName("20250132-142501-0a1b2c3d"));
  EXPECT_FALSE(ResultFolder::IsLegacyName("20250131-142501-007-3kq9"));
}

namespace {

// An ID source of the test's own: the given IDs in turn, then the last again.
ComparisonId::Source Seeded(std::vector<std::string> ids) {
  // The counter is shared through a pointer so that copies of the returned function advance
  // together. The list needs at least one ID, since ids.size() - 1 would wrap for an empty one.
  auto next = std::make_shared<std::size_t>(0);
  return [ids = std::move(ids), next] { return ids[std::min(ids.size() - 1, (*next)++)]; };
}

}  // namespace

TEST(ComparisonId, ATakenIdIsDrawnAgain) {
  // The returned object must stay alive while IDs are drawn; the source is bound only for its
  // scope.
  const auto bound = ComparisonId::DrawFrom(Seeded({"bbbb", "cccc", "dddd"}));
  const std::set<std::string> taken = {"bbbb", "cccc"};
  EXPECT_EQ(ComparisonId::New([&](std::string_view id) { return taken.contains(std::string(id)); }), "dddd");
}

TEST(ComparisonId, DrawsThatKeepMeetingTakenIdsWalkToAFreeOne) {
  // A source stuck on one taken ID still ends, on the next ID in alphabet order.
  const auto bound = ComparisonId::DrawFrom(Seeded({"zzzy"}));
  const std::set<std::string> taken = {"zzzy", "zzzz", "0000"};
  // The walk goes from zzzy to zzzz, wraps round to 0000 and stops at 0001, the first one not
  // taken.
  EXPECT_EQ(ComparisonId::New([&](std::string_view id) { return taken.contains(std::string(id)); }), "0001");
  // With every ID taken the search has to end in an exception, not run forever.
  EXPECT_THROW(ComparisonId::New([](std::string_view) { return true; }), std::runtime_error);
}

TEST(ComparisonId, ABoundSourceServesItsRunOnly) {
  {
    const auto bound = ComparisonId::DrawFrom(Seeded({"bbbb"}));
    EXPECT_EQ(ComparisonId::New(), "bbbb");
    std::string elsewhere;
    std::thread([&] { elsewhere = ComparisonId::New(); }).join();
    // Only the shape is checked, because a random draw on the other thread could happen to be
    // "bbbb".
    EXPECT_TRUE(ComparisonId::IsIssuedShape(elsewhere));
  }
  // Drawn securely again: 20 draws of one ID by chance are beyond belief.
  std::set<std::string> drawn;
  for (int i = 0; i < 20; ++i) drawn.insert(ComparisonId::New());
  EXPECT_GT(drawn.size(), 1u);
}
