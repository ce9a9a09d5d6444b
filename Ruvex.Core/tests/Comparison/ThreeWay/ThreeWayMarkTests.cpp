#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::Side;
using Ruvex::Core::Model::Cell;
using C = ThreeWayClass;
using Ruvex::Core::Testing::ThreeWay::File;
using Op = MarkOp;
using Rel = MarkRelation;

namespace {

std::string ParamOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ArgumentException& e) {
    return e.ParamName();
  }
  return {};
}

ThreeWayCellChange CellChange(C cls, Cell o, ThreeWayCellSide a, ThreeWayCellSide b, bool unknownO = false) {
  return {cls, std::move(o), std::move(a), std::move(b), unknownO, {}};
}

std::shared_ptr<const ThreeWayTreeComparison> Tree(std::vector<ThreeWayFileComparison> files,
                                                   std::vector<ThreeWayDirComparison> dirs = {}) {
  auto t = std::make_shared<ThreeWayTreeComparison>();
  t->Files = SharedList<ThreeWayFileComparison>(std::move(files));
  t->Dirs = SharedList<ThreeWayDirComparison>(std::move(dirs));
  return t;
}

ThreeWayDirComparison Dir(std::optional<std::string> o, std::optional<std::string> a, std::optional<std::string> b,
                          std::shared_ptr<const ThreeWayTreeComparison> contents) {
  ThreeWayDirComparison d;
  d.NameO = std::move(o);
  d.NameA = std::move(a);
  d.NameB = std::move(b);
  d.Contents = std::move(contents);
  return d;
}

}  // namespace

TEST(ThreeWayMark, LeafUnitAndContainerConstruction) {
  const MarkSide changed{Op::Changed, false}, deleted{Op::Deleted, false}, added{Op::Added, false};
  EXPECT_EQ(ParamOf([&] { ThreeWayMark::Of(changed, changed, Rel::None, Rel::None); }), "content");
  EXPECT_EQ(ThreeWayMark::Of(deleted, deleted, Rel::None, Rel::None).Content, Rel::Same);
  EXPECT_EQ(ThreeWayMark::Of(changed, deleted, Rel::None, Rel::None).Content, Rel::Conflict);
  EXPECT_TRUE(ThreeWayMark::Of(changed, deleted, Rel::None, Rel::None).IsConflict());
  EXPECT_EQ(ThreeWayMark::Of(added, {}, Rel::None, Rel::None).Content, Rel::None);
  EXPECT_EQ(ParamOf([&] { ThreeWayMark::Of({Op::None, true}, {Op::None, true}, Rel::None, Rel::None); }), "rename");

  // A unit of certain children that agree; one child uncertain on A.
  const ThreeWayMark same = ThreeWayMark::Of(changed, changed, Rel::Same, Rel::None);
  ThreeWayMark unit = ThreeWayMark::Unit(std::vector{same}, {}, {}, Rel::None, Rel::None);
  EXPECT_EQ(unit.A, changed);
  EXPECT_EQ(unit.Content, Rel::Same);
  EXPECT_TRUE(unit.IsSame());
  ThreeWayMark uncertainA = ThreeWayMark::OneSide(Side::A, Op::Changed, false, true);
  unit = ThreeWayMark::Unit(std::vector{uncertainA}, {}, {}, Rel::None, Rel::None);
  EXPECT_EQ(unit.A.Op, Op::Changed);
  EXPECT_TRUE(unit.AUncertain);
  // The only child a conflict whose relation is unverified: the unit conflicts, relation uncertain.
  ThreeWayMark unverified = ThreeWayMark::Of(changed, changed, Rel::Conflict, Rel::None);
  unverified.RelationUncertain = true;
  unit = ThreeWayMark::Unit(std::vector{unverified}, {}, {}, Rel::None, Rel::None);
  EXPECT_EQ(unit.Content, Rel::Conflict);
  EXPECT_TRUE(unit.RelationUncertain);
  EXPECT_FALSE(unit.AUncertain || unit.BUncertain);

  const ThreeWayMark container = ThreeWayMark::Container({}, {}, {}, Rel::None);
  EXPECT_EQ(ParamOf([&] { ThreeWayMark::Unit(std::vector{container}, {}, {}, Rel::None, Rel::None); }), "children");
  EXPECT_EQ(ParamOf([&] { ThreeWayMark::Container(std::vector{container}, {}, {}, Rel::None); }), "children");
  EXPECT_EQ(ParamOf([&] { ThreeWayMark::Unit({}, added, added, Rel::None, Rel::None); }), "added");
}

TEST(ThreeWayMarks, CellValueAndCommentMarks) {
  const Cell o(0, 0, "1", std::string("n"));
  const auto changedTo = [](const char* v, std::optional<std::string> comment = std::string("n")) {
    return ThreeWayCellSide{CellState::Changed, Cell(0, 0, v, std::move(comment))};
  };
  // The same new value on both sides; different values.
  auto m = ThreeWayMarks::Of(CellChange(C::Same, o, changedTo("2"), changedTo("2")));
  EXPECT_TRUE(m.IsSame());
  EXPECT_TRUE(ThreeWayMarks::Of(CellChange(C::Conflict, o, changedTo("2"), changedTo("3"))).IsConflict());
  // The origin's value unknown, A changed it while B deleted the row: A uncertain.
  m = ThreeWayMarks::Of(CellChange(C::Conflict, o, changedTo("2"), {CellState::RowDeleted, std::nullopt}, true));
  EXPECT_TRUE(m.AUncertain);
  // A's value unknown: A changed, uncertain.
  m = ThreeWayMarks::Of(CellChange(C::AUnknown, o, {CellState::Unknown, Cell(0, 0, "")}, {CellState::Unchanged, o}));
  EXPECT_EQ(m.A.Op, Op::Changed);
  EXPECT_TRUE(m.AUncertain);
  // A changed only the comment: no value change, a comment change.
  const auto commentOnly = CellChange(C::A, o, changedTo("1", std::string("m")), {CellState::Unchanged, o});
  m = ThreeWayMarks::OfContent(commentOnly, false);
  EXPECT_FALSE(m.Any() || m.IsUncertain());
  EXPECT_EQ(ThreeWayMarks::OfComment(commentOnly).A.Op, Op::Changed);
  EXPECT_EQ(ThreeWayMarks::OfComment(CellChange(C::A, o, changedTo("1", std::nullopt), {CellState::Unchanged, o})).A.Op,
            Op::Deleted);
}

TEST(ThreeWayMarks, UnitsByTheirNamesPresenceAndMissingSide) {
  const auto unit = [](std::optional<std::string> o, std::optional<std::string> a, std::optional<std::string> b,
                       std::optional<C> presence) {
    ThreeWayUnitComparison u;
    u.NameO = std::move(o);
    u.NameA = std::move(a);
    u.NameB = std::move(b);
    u.Presence = presence;
    return u;
  };
  auto m = ThreeWayMarks::Of(unit(std::nullopt, "S", "S", C::Same));
  EXPECT_EQ(m.A.Op, Op::Added);
  EXPECT_EQ(m.Content, Rel::Same);
  EXPECT_TRUE(m.IsSame());
  m = ThreeWayMarks::Of(unit(std::nullopt, "S", "S", C::ConflictUnverified));
  EXPECT_EQ(m.Content, Rel::Conflict);
  EXPECT_TRUE(m.RelationUncertain);

  m = ThreeWayMarks::Of(unit("S", "T", "S", std::nullopt));
  EXPECT_TRUE(m.A.Renamed);
  EXPECT_FALSE(m.B.Any());
  EXPECT_EQ(m.Rename, Rel::None);
  EXPECT_EQ(ThreeWayMarks::Of(unit("S", "T", "T", std::nullopt)).Rename, Rel::Same);
  EXPECT_EQ(ThreeWayMarks::Of(unit("S", "T", "U", std::nullopt)).Rename, Rel::Conflict);
  auto chosen = unit("S", "T", "U", std::nullopt);
  chosen.NamesChosen = true;
  EXPECT_FALSE(ThreeWayMarks::Of(chosen).Any());
  // Book B absent: B's own deletion of the sheet is left out.
  EXPECT_FALSE(ThreeWayMarks::Of(unit("S", "S", std::nullopt, std::nullopt), Side::B).Any());
  EXPECT_EQ(ThreeWayMarks::Of(unit("S", "S", std::nullopt, std::nullopt)).B.Op, Op::Deleted);

  // A module unreadable on B only: B's name is taken as the origin's, B changed, uncertain.
  auto unread = unit("M", "M", std::nullopt, std::nullopt);
  unread.UnreadSides = UnreadNote::NormalizeSides("B");
  unread.Unreadable = C::BUnknown;
  m = ThreeWayMarks::Of(unread);
  EXPECT_EQ(m.B.Op, Op::Changed);
  EXPECT_TRUE(m.BUncertain);
  EXPECT_FALSE(m.A.Any());
}

TEST(ThreeWayMarks, FoldersAndTrees) {
  // A folder deleted on A and renamed on B conflicts.
  EXPECT_TRUE(ThreeWayMarks::OfRow(Dir("d", std::nullopt, "e", Tree({}))).HasConflicts);
  // A folder added on both sides is the same only when every changed file in it is the same change.
  auto both = Dir(std::nullopt, "d", "d", Tree({File(std::nullopt, "x", "x", C::Same)}));
  EXPECT_EQ(ThreeWayMarks::OfRow(both).Content, Rel::Same);
  both = Dir(std::nullopt, "d", "d", Tree({File(std::nullopt, "x", "x", C::Conflict)}));
  EXPECT_EQ(ThreeWayMarks::OfRow(both).Content, Rel::None);
  EXPECT_TRUE(ThreeWayMarks::OfRow(both).IsConflict());

  // An empty folder added on A counts as A's change; holding a file, the file carries it.
  auto tree = Tree({}, {Dir(std::nullopt, "new", std::nullopt, Tree({}))});
  auto m = ThreeWayMarks::Of(*tree);
  EXPECT_TRUE(m.IsContainer);
  EXPECT_EQ(m.A.Op, Op::Changed);
  EXPECT_FALSE(m.B.Any());
  tree = Tree({}, {Dir(std::nullopt, "new", std::nullopt, Tree({File(std::nullopt, "f", std::nullopt, C::A)}))});
  EXPECT_EQ(ThreeWayMarks::Of(*tree).A.Op, Op::Changed);
  EXPECT_EQ(ThreeWayMarks::OfRow(*tree).A.Op, Op::None);  // a level's row shows its own files only

  // A file whose origin folder could not be listed, with an error: only the unread mark of its class.
  auto file = File(std::nullopt, "f", "f", C::Conflict);
  file.Error = "could not list";
  file.VirtualSides = UnreadNote::NormalizeSides("O");
  file.Unreadable = C::AUnknown;
  m = ThreeWayMarks::Of(file);
  EXPECT_EQ(m, ThreeWayMark::OneSide(Side::A, Op::Changed, false, true));
}
