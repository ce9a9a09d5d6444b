// The mark words of three-way lines, in English and Japanese, for every shape
// of mark the words distinguish.
#include <gtest/gtest.h>

#include "Ruvex.UseCase/Results/StoredMark.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::ThreeWay::MarkOp;
using Core::Comparison::ThreeWay::MarkRelation;
using Core::Comparison::ThreeWay::MarkSide;
using Core::Comparison::ThreeWay::ThreeWayMark;

// Builds a mark from its two sides and the two relations. The uncertainty and container flags keep
// the defaults of ThreeWayMark, so a case that needs them sets them on the returned copy.
ThreeWayMark Mark(MarkSide a, MarkSide b, MarkRelation content = MarkRelation::None,
                  MarkRelation rename = MarkRelation::None) {
  ThreeWayMark mark;
  mark.A = a;
  mark.B = b;
  mark.Content = content;
  mark.Rename = rename;
  return mark;
}

// A side whose op is None and whose rename flag is false adds no words: changed against kNone
// reads "{A changed}", with B left out.
constexpr MarkSide kNone{};
constexpr MarkSide kChanged{MarkOp::Changed, false};
constexpr MarkSide kDeleted{MarkOp::Deleted, false};

// Formats each mark in English and Japanese. Sides with the same op are joined as "AB"; sides with
// different ops are listed one by one, as in "{A changed, B deleted (conflict)}". The content
// relation follows the op words and the rename relation follows the rename words.
TEST(ThreeWayMarkText, WordsOfEachShape) {
  auto uncertain = Mark(kChanged, kChanged, MarkRelation::Same);
  uncertain.RelationUncertain = true;
  auto bothRenamed = Mark({MarkOp::Changed, true}, {MarkOp::Changed, true}, MarkRelation::Same, MarkRelation::Conflict);
  auto bothRenamedUncertain = bothRenamed;
  // Uncertainty on one side is enough for the question mark, and it lands on the content part
  // only: "{AB changed (same)?, AB renamed (conflict)}".
  bothRenamedUncertain.AUncertain = true;
  auto container = Mark(kChanged, kChanged);
  container.IsContainer = true;
  // A container can hold conflicts while its own content relation is None. The words then come
  // from HasConflicts and read "(has conflicts)" instead of "(conflict)".
  container.HasConflicts = true;
  auto mixedContainer = Mark(kChanged, kDeleted);
  mixedContainer.IsContainer = true;
  mixedContainer.HasConflicts = true;
  auto sameContainer = Mark(kChanged, kChanged, MarkRelation::Same);
  sameContainer.IsContainer = true;
  // Two deletions that agree read "{AB deleted}" without "(same)", for a container as well as for
  // a plain line.
  auto deletedContainer = Mark(kDeleted, kDeleted, MarkRelation::Same);
  deletedContainer.IsContainer = true;
  struct Case {
    ThreeWayMark Mark;
    std::string English, Japanese;
  } cases[] = {
      {ThreeWayMark{}, "{unchanged}", "{変更なし}"},
      {Mark(kChanged, kNone), "{A changed}", "{A変更}"},
      {Mark(kNone, {MarkOp::None, true}), "{B renamed}", "{B名前変更}"},
      {Mark({MarkOp::Deleted, true}, kNone), "{A deleted and renamed}", "{A削除・名前変更}"},
      {Mark(kDeleted, kDeleted, MarkRelation::Same), "{AB deleted}", "{AB削除}"},
      {Mark(kChanged, kChanged, MarkRelation::Same), "{AB changed (same)}", "{AB変更 (同値)}"},
      {uncertain, "{AB changed (same)?}", "{AB変更 (同値)?}"},
      {Mark(kChanged, kDeleted, MarkRelation::Conflict), "{A changed, B deleted (conflict)}", "{A変更, B削除 (競合)}"},
      {bothRenamed, "{AB changed (same), AB renamed (conflict)}", "{AB変更 (同値), AB名前変更 (競合)}"},
      {bothRenamedUncertain, "{AB changed (same)?, AB renamed (conflict)}", "{AB変更 (同値)?, AB名前変更 (競合)}"},
      {container, "{AB changed (has conflicts)}", "{AB変更 (競合あり)}"},
      {mixedContainer, "{A changed, B deleted (has conflicts)}", "{A変更, B削除 (競合あり)}"},
      {sameContainer, "{AB changed (same)}", "{AB変更 (同値)}"},
      {deletedContainer, "{AB deleted}", "{AB削除}"},
  };
  for (const auto& c : cases) {
    {
      // The inner block puts the earlier language back before the Japanese scope saves it, so each
      // pass leaves the language as it found it.
      Testing::LanguageScope english("en");
      EXPECT_EQ(ThreeWayMarkText::Format(c.Mark), c.English);
    }
    Testing::LanguageScope japanese("ja");
    EXPECT_EQ(ThreeWayMarkText::Format(c.Mark), c.Japanese);
  }
}

// A false flag or a None relation is stored as an empty optional, not as false or a word. So
// bRenamed and renameRelation have no value here, while aRenamed and bUncertain hold true.
TEST(ThreeWayMarkText, StoredWordsKeepOnlyWhatIsSet) {
  auto mark = Mark({MarkOp::Changed, true}, kDeleted, MarkRelation::Conflict);
  mark.BUncertain = true;
  const auto stored = StoredMark::Of(mark);
  EXPECT_TRUE(stored.IsThreeWay());
  EXPECT_EQ(stored.a, "changed");
  EXPECT_EQ(stored.aRenamed, true);
  EXPECT_EQ(stored.b, "deleted");
  EXPECT_FALSE(stored.bRenamed.has_value());
  EXPECT_EQ(stored.relation, "conflict");
  EXPECT_FALSE(stored.renameRelation.has_value());
  EXPECT_EQ(stored.bUncertain, true);
  EXPECT_FALSE(stored.aUncertain.has_value());
  EXPECT_FALSE(stored.container.has_value());
  // A stored row reads back as the mark it was written from.
  EXPECT_EQ(stored.ToThreeWay(), mark);
  // The default mark has no side, flag or relation to write, and must still read back as an equal
  // mark.
  EXPECT_EQ(StoredMark::Of(ThreeWayMark{}).ToThreeWay(), ThreeWayMark{});
}

}  // namespace
}  // namespace Ruvex::UseCase
