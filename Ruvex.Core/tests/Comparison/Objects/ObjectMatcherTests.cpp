/*
 * Tests the pairing of drawing objects between two sheets and the diffs that follow from it.
 * Distances are measured after A's anchor has been carried through the row and column pairings, so
 * inserted lines do not count as movement. Identical objects pair first at any distance; the rest
 * pair by a cost that must stay within a limit. Match reports differences and fills the list of
 * unchanged pairs, while Pair exposes the raw pairing with the places of the objects in their
 * lists.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Model::SheetObject;
using Ruvex::Core::Model::SheetObjectKind;

namespace {
// The parameter order differs from the constructor's: strikes come before the size and the name
// here and last there. Both are optional strings, so swapping them would still compile.
SheetObject Obj(int row, int col, std::string text, std::string geometry = "rect",
                SheetObjectKind kind = SheetObjectKind::Shape, std::optional<std::string> strikes = std::nullopt,
                std::int64_t w = 100, std::int64_t h = 50, std::optional<std::string> name = std::nullopt) {
  return SheetObject(kind, row, col, std::move(text), std::move(geometry), w, h, std::move(name), std::move(strikes));
}
std::vector<Correspondence> Diagonal(int n) {
  std::vector<Correspondence> p;
  for (int i = 0; i < n; ++i) p.push_back({i, i});
  return p;
}
std::vector<Correspondence> TwoInsertedAbove(int n) {  // two B rows inserted above A row 0
  std::vector<Correspondence> p{{-1, 0}, {-1, 1}};
  for (int i = 0; i < n; ++i) p.push_back({i, i + 2});
  return p;
}
using List = std::vector<SheetObject>;
}  // namespace

TEST(ObjectMatcher, UnreadableOrEmptyListsReportNothing) {
  // Starts filled so that the check below proves Match clears the output even when it has nothing
  // to report.
  std::vector<ObjectMatcher::ObjectPair> same{{Obj(0, 0, "x"), Obj(0, 0, "x")}};
  const auto list = std::make_shared<const List>(List{Obj(0, 0, "x")});
  // A null list stands for unreadable objects, so the object on the other side is not reported as
  // added.
  EXPECT_TRUE(ObjectMatcher::Match(nullptr, list, Diagonal(3), Diagonal(3), same).empty());
  EXPECT_TRUE(same.empty());
  EXPECT_TRUE(ObjectMatcher::Match(nullptr, nullptr, {}, {}, same).empty());
  EXPECT_TRUE(ObjectMatcher::Match(List{}, List{}, {}, {}, same).empty());
}

TEST(ObjectMatcher, PairsThroughTheLinePairings) {
  std::vector<ObjectMatcher::ObjectPair> same;
  // Two rows inserted above the shape on B: distance 0, same content.
  auto diffs =
      ObjectMatcher::Match(List{Obj(3, 1, "Total")},
                           List{Obj(5, 1, "Total", "rect", SheetObjectKind::Shape, std::nullopt, 300, 90, "Box 2")},
                           TwoInsertedAbove(10), Diagonal(5), same);
  // Size and name also differ (300 by 90 and "Box 2"), and the pair still counts as unchanged.
  EXPECT_TRUE(diffs.empty());
  ASSERT_EQ(same.size(), 1u);
  // Identical shapes fifty rows apart still pair (first pass has no limit).
  diffs = ObjectMatcher::Match(List{Obj(0, 0, "Note")}, List{Obj(50, 0, "Note")}, Diagonal(60), Diagonal(5), same);
  EXPECT_TRUE(diffs.empty());
  EXPECT_EQ(same.size(), 1u);
}

TEST(ObjectMatcher, RewrittenTextPairsOnlyWithinTheLimit) {
  std::vector<ObjectMatcher::ObjectPair> same;
  // Similarity 0, same size, same cell: cost 10, changed.
  auto diffs = ObjectMatcher::Match(List{Obj(2, 2, "aaaa")}, List{Obj(2, 2, "zzzz")}, Diagonal(10), Diagonal(10), same);
  ASSERT_EQ(diffs.size(), 1u);
  EXPECT_EQ(diffs[0].Kind, ObjectDiffKind::Changed);
  // Three cells away: cost 13 > 12, one-sided on both sides.
  diffs = ObjectMatcher::Match(List{Obj(2, 2, "aaaa")}, List{Obj(4, 3, "zzzz")}, Diagonal(10), Diagonal(10), same);
  // Two rows and one column give the distance of 3 on top of the base cost of 10.
  ASSERT_EQ(diffs.size(), 2u);
  EXPECT_EQ(diffs[0].Kind, ObjectDiffKind::OnlyA);
  EXPECT_EQ(diffs[1].Kind, ObjectDiffKind::OnlyB);
  // Another geometry never pairs.
  diffs = ObjectMatcher::Match(List{Obj(2, 2, "x")}, List{Obj(2, 2, "x", "ellipse")}, Diagonal(10), Diagonal(10), same);
  // Both objects sit on the same cell with the same text, so geometry alone keeps them apart and
  // each is reported one-sided.
  EXPECT_EQ(diffs.size(), 2u);
  // Only strikes changed: changed.
  diffs = ObjectMatcher::Match(List{Obj(2, 2, "abc")},
                               List{Obj(2, 2, "abc", "rect", SheetObjectKind::Shape, std::string("0-1"))}, Diagonal(10),
                               Diagonal(10), same);
  ASSERT_EQ(diffs.size(), 1u);
  EXPECT_EQ(diffs[0].Kind, ObjectDiffKind::Changed);
}

TEST(ObjectMatcher, UnpairedPicturesWithoutTextAreNotReportedAndOrderIsByAnchor) {
  std::vector<ObjectMatcher::ObjectPair> same;
  const List a{Obj(5, 0, "gone"), Obj(1, 1, "old"), Obj(0, 0, "", "picture", SheetObjectKind::Picture),
               Obj(5, 0, "edit me")};
  const List b{Obj(1, 1, "new text"), Obj(0, 3, "added"), Obj(5, 0, "edit me!")};
  // "gone" and "edit me" share the cell of "edit me!", so the text decides which of them pairs
  // with it. The picture has neither a partner nor text and yields no entry.
  const auto diffs = ObjectMatcher::Match(a, b, Diagonal(10), Diagonal(10), same);
  std::vector<std::pair<ObjectDiffKind, std::string>> got;
  for (const auto& d : diffs) got.emplace_back(d.Kind, d.A ? d.A->Text() : d.B->Text());
  const std::vector<std::pair<ObjectDiffKind, std::string>> expected = {
      {ObjectDiffKind::Changed, "old"},
      {ObjectDiffKind::Changed, "edit me"},
      {ObjectDiffKind::OnlyA, "gone"},
      {ObjectDiffKind::OnlyB, "added"},
  };
  // At (5, 0) the changed pair precedes the A-only object although "gone" is earlier in A's list.
  // "added" comes last despite its row 0, because it has no A side.
  EXPECT_EQ(got, expected);
}

TEST(ObjectMatcher, EqualCostTiesGoToLowerIndexes) {
  std::vector<ObjectMatcher::ObjectPair> same;
  // One A object, two equally distant B objects with the same text change.
  const auto pairing =
      ObjectMatcher::Pair(List{Obj(5, 5, "ab")}, List{Obj(5, 6, "ac"), Obj(5, 4, "ac")}, Diagonal(10), Diagonal(10));
  ASSERT_EQ(pairing.Pairs.size(), 1u);
  // Columns 6 and 4 are both one away from column 5, so the costs tie and the first B object in
  // the list wins, not the leftmost.
  EXPECT_EQ(pairing.Pairs[0].B.AnchorColumn(), 6);
  const auto reverse =
      ObjectMatcher::Pair(List{Obj(5, 6, "ac"), Obj(5, 4, "ac")}, List{Obj(5, 5, "ab")}, Diagonal(10), Diagonal(10));
  ASSERT_EQ(reverse.Pairs.size(), 1u);
  // The same tie with the sides swapped: the lower A index wins.
  EXPECT_EQ(reverse.Pairs[0].A.AnchorColumn(), 6);
}

TEST(ObjectMatcher, IdenticalObjectsAreToldApartByTheirPlaces) {
  // Three identical shapes stacked on one cell of A, one of them on B: the
  // first pairs, the second and the third are A's alone.
  const List a{Obj(5, 0, "Note"), Obj(5, 0, "Note"), Obj(5, 0, "Note"), Obj(7, 3, "Box")};
  const List b{Obj(7, 3, "Boxes"), Obj(5, 0, "Note")};
  std::vector<ObjectMatcher::ObjectPair> same;
  // The stale entry shows that the optional places output is replaced, not appended to.
  std::vector<ObjectMatcher::Places> samePlaces{{7, 7}};
  const auto diffs = ObjectMatcher::Match(a, b, Diagonal(10), Diagonal(10), same, &samePlaces);
  std::vector<std::tuple<ObjectDiffKind, int, int>> seen;
  for (const auto& d : diffs) seen.emplace_back(d.Kind, d.IndexA, d.IndexB);
  // -1 marks the side that has no object. The changed pair is last because its A anchor is on row
  // 7, below the notes on row 5.
  EXPECT_EQ(seen,
            (std::vector<std::tuple<ObjectDiffKind, int, int>>{
                {ObjectDiffKind::OnlyA, 1, -1}, {ObjectDiffKind::OnlyA, 2, -1}, {ObjectDiffKind::Changed, 3, 0}}));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(samePlaces, (std::vector<ObjectMatcher::Places>{{0, 1}}));

  const auto pairing = ObjectMatcher::Pair(a, b, Diagonal(10), Diagonal(10));
  // Pair lists identical and changed pairs together, the identical one first, whereas Match sends
  // them to different outputs.
  EXPECT_EQ(pairing.PairPlaces, (std::vector<ObjectMatcher::Places>{{0, 1}, {3, 0}}));
  EXPECT_EQ(pairing.OnlyAPlaces, (std::vector<int>{1, 2}));
  EXPECT_TRUE(pairing.OnlyBPlaces.empty());
}

TEST(ObjectMatcher, IndexMapCarriesUnmatchedLinesAlong) {
  const std::vector<Correspondence> p{{0, -1}, {1, 3}, {2, -1}, {3, 4}, {-1, 0}};
  const IndexMap map(p);
  EXPECT_EQ(map(0), 2);  // before the first matched line: the first pair's offset
  EXPECT_EQ(map(1), 3);
  EXPECT_EQ(map(2), 4);
  // Past the last matched line its offset goes on: 3 maps to 4, so 9 maps to 10.
  EXPECT_EQ(map(9), 10);
  // Without any matched line there is no offset to carry, so indexes map to themselves.
  const IndexMap identity(std::vector<Correspondence>{{0, -1}});
  EXPECT_EQ(identity(7), 7);
}

TEST(ObjectMatcher, SizeDifference) {
  // The widths alone give (100 - 50) / 100 = 0.5; the height of 0 on one side does not raise the
  // result.
  EXPECT_DOUBLE_EQ(ObjectMatcher::SizeDifference(Obj(0, 0, "", "r", SheetObjectKind::Shape, std::nullopt, 100, 50),
                                                 Obj(0, 0, "", "r", SheetObjectKind::Shape, std::nullopt, 50, 0)),
                   0.5);
}
