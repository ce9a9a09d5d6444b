/*
 * Checks notes about parts that could not be read: how their side letters are normalized, how
 * notes become text or a list of sides, and how unread styles tell which sides have unknown
 * strikes. Texts are compared in English, so the language is set before the first one is built.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Localization/Loc.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Localization::Loc;

TEST(UnreadNote, SidesAreFilteredDeduplicatedAndOrdered) {
  // The unknown letter x and the second B are dropped, and A comes before B whatever the input
  // order.
  const auto note = UnreadNote::Of(UnreadPart::Objects, "BxAB");
  EXPECT_EQ(*note.Sides, (std::vector<char>{'A', 'B'}));
  EXPECT_NE(note, UnreadNote::Of(UnreadPart::Objects, "AB"));  // sides by identity
  EXPECT_EQ(note, note);
}

TEST(UnreadNote, TextsJoinAndSides) {
  Loc::SetLanguage("en");
  const auto both = UnreadNote::Of(UnreadPart::Objects, "AB");
  EXPECT_EQ(both.Text(), "Could not read the objects of A  Could not read the objects of B");
  EXPECT_EQ(UnreadNote::Of(UnreadPart::ChartComparison, "AB").Text(), "Could not compare the charts");
  EXPECT_EQ(UnreadNote::Of(UnreadPart::Names, "").Text(), "");
  EXPECT_FALSE(UnreadNote::Join({}));
  EXPECT_FALSE(UnreadNote::SidesOf({}));
  // Sides are merged over all notes: A, then O and A, give "o" and "a", lower case, with O first
  // and A once.
  EXPECT_EQ(*UnreadNote::SidesOf({UnreadNote::Of(UnreadPart::Names, "A"), UnreadNote::Of(UnreadPart::Macros, "OA")}),
            (std::vector<std::string>{"o", "a"}));
  // Without sides a Names note has no text, but a ChartComparison note keeps its sentence, since
  // that text names no side.
  const auto joined = UnreadNote::Join({both, UnreadNote::Of(UnreadPart::ChartComparison, "")});
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined, both.Text() + "  Could not compare the charts");
}

TEST(UnreadNote, UnreadStylesStrikes) {
  UnreadStyles styles;
  styles.Sides = UnreadNote::NormalizeSides("O");
  const UnknownStrikes s = styles.Strikes();
  EXPECT_TRUE(s.O);
  EXPECT_FALSE(s.A);
  EXPECT_FALSE(s.Unknown('B'));
  EXPECT_TRUE(s.Unknown('O'));
  EXPECT_TRUE(s.Any());
  EXPECT_EQ(styles.Note().Part, UnreadPart::Styles);
  EXPECT_EQ(styles.Note().Sides, styles.Sides);
}
