/*
 * Pins how a mark made of content and naming turns into the flags Any and Certain, and how a
 * container's content is folded from the marks of its children. The fold is tried with lists and
 * with a callback that hands out one mark per call and ends with nullopt, which lets the test
 * count how many marks were drawn.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"

using namespace Ruvex::Core::Comparison;

// A naming difference makes the mark certain even beside MaybeDiffers. MaybeDiffers with equal
// naming is the one case here with Any but not Certain.
TEST(TwoWayMark, AnyAndCertain) {
  struct Case {
    TwoWayContent c;
    TwoWayNaming n;
    bool any, certain;
  } cases[] = {
      {TwoWayContent::Same, TwoWayNaming::Same, false, false},
      {TwoWayContent::MaybeDiffers, TwoWayNaming::Same, true, false},
      {TwoWayContent::Same, TwoWayNaming::NameDiffers, true, true},
      {TwoWayContent::MaybeDiffers, TwoWayNaming::PathDiffers, true, true},
      {TwoWayContent::Differs, TwoWayNaming::Same, true, true},
      {TwoWayContent::OnlyA, TwoWayNaming::Same, true, true},
      {TwoWayContent::OnlyB, TwoWayNaming::Same, true, true},
      {TwoWayContent::Moved, TwoWayNaming::Same, true, true},
  };
  for (const auto& k : cases) {
    const TwoWayMark m{k.c, k.n};
    EXPECT_EQ(m.Any(), k.any) << m.ToString();
    EXPECT_EQ(m.Certain(), k.certain) << m.ToString();
  }
  EXPECT_EQ(TwoWayMark{}.ToString(), "TwoWayMark { Content = Same, Naming = Same, Any = False, Certain = False }");
}

TEST(TwoWayMark, ContainerStopsAtFirstCertainChild) {
  EXPECT_EQ(TwoWayMark::Of(std::vector<TwoWayMark>{}), TwoWayContent::Same);
  EXPECT_EQ(TwoWayMark::Of({TwoWayMark{}, TwoWayMark{TwoWayContent::MaybeDiffers}}), TwoWayContent::MaybeDiffers);
  int drawn = 0;
  const std::vector<TwoWayMark> children = {TwoWayMark{TwoWayContent::MaybeDiffers},
                                            TwoWayMark{TwoWayContent::Same, TwoWayNaming::NameDiffers},
                                            TwoWayMark{TwoWayContent::OnlyA}};
  // The second child is certain through its name, so the fold answers Differs after two draws and
  // does not ask for OnlyA.
  const auto content = TwoWayMark::Of([&]() -> std::optional<TwoWayMark> {
    if (drawn == static_cast<int>(children.size())) return std::nullopt;
    return children[drawn++];
  });
  EXPECT_EQ(content, TwoWayContent::Differs);
  EXPECT_EQ(drawn, 2);
}
