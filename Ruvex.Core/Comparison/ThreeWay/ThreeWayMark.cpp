/*
 * Builds and reads the marks that say what A and B did to a thing and how the two relate. A leaf
 * mark is put together directly from two sides. Unit and container marks are computed twice from
 * their children, once with the uncertain changes left out and once with them counted, and the two
 * results are then compared to find which facts depend on the uncertain ones. Conflict and
 * sameness are not stored for leaves and units but worked out from the operations and relations on
 * request.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"

#include <algorithm>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/RecordText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {

constexpr const char* kNeedsContent = "両側が同じ操作をしたときは関係が要る。";
constexpr const char* kNeedsRename = "両側が名前を変えたときは関係が要る。";
constexpr const char* kNeedsAdded = "両側が足したときは関係が要る。";
constexpr const char* kContainerInUnit = "入れ物の印は下の層として渡せない。";
constexpr const char* kContainerInContainer = "入れ物の印は中のものとして渡せない。";

// A child read with its uncertainty resolved: assume-changed false reads
// each uncertain change as not made and an uncertain relation as Same; true
// reads each uncertain change as made, with the relation as recorded.
ThreeWayMark Assumed(const ThreeWayMark& mark, bool assumeChanged) {
  // A certain mark passes through whole. An uncertain one is rebuilt without its flags, so that
  // the two readings differ only in what the children show.
  if (!mark.IsUncertain()) return mark;
  ThreeWayMark out;
  out.A = {mark.AUncertain && !assumeChanged ? MarkOp::None : mark.A.Op, mark.A.Renamed};
  out.B = {mark.BUncertain && !assumeChanged ? MarkOp::None : mark.B.Op, mark.B.Renamed};
  // Dropping an uncertain side may leave one operation, and a relation needs two.
  if (out.A.Op == MarkOp::None || out.B.Op == MarkOp::None)
    out.Content = MarkRelation::None;
  else if (mark.RelationUncertain && !assumeChanged && out.A.Op == out.B.Op)
    out.Content = MarkRelation::Same;
  else
    out.Content = mark.Content;
  out.Rename = mark.Rename;
  return out;
}

std::vector<ThreeWayMark> AssumedAll(std::span<const ThreeWayMark> children, bool assumeChanged) {
  std::vector<ThreeWayMark> out;
  out.reserve(children.size());
  for (const auto& c : children) out.push_back(Assumed(c, assumeChanged));
  return out;
}

// The given side when it has an operation; else Changed when some child's
// side acted.
MarkSide SideFrom(std::span<const ThreeWayMark> children, Common::Side side, MarkSide given) {
  // An own operation outranks the children, so a deleted unit stays Deleted. A child that was
  // merely renamed also counts as acting, and the own rename flag is kept either way.
  if (given.Op != MarkOp::None) return given;
  const bool any = std::any_of(children.begin(), children.end(),
                               [&](const ThreeWayMark& c) { return (side == Common::Side::A ? c.A : c.B).Any(); });
  return {any ? MarkOp::Changed : MarkOp::None, given.Renamed};
}

// Every child that shows anything shows the same change on both sides.
bool AllSame(std::span<const ThreeWayMark> children) {
  return std::all_of(children.begin(), children.end(), [](const ThreeWayMark& c) { return !c.Any() || c.IsSame(); });
}

// One reading of a unit. The passed content relation is used only when both sides added; for other
// operations it follows from the operations and the children.
ThreeWayMark UnitOf(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b, MarkRelation content,
                    MarkRelation rename) {
  ThreeWayMark out;
  out.A = SideFrom(children, Common::Side::A, a);
  out.B = SideFrom(children, Common::Side::B, b);
  if (out.A.Op == MarkOp::None || out.B.Op == MarkOp::None)
    out.Content = MarkRelation::None;
  else if (out.A.Op != out.B.Op)
    out.Content = MarkRelation::Conflict;
  else if (out.A.Op == MarkOp::Deleted)
    out.Content = MarkRelation::Same;
  else if (out.A.Op == MarkOp::Added)
    out.Content = content;
  else
    out.Content = AllSame(children) ? MarkRelation::Same : MarkRelation::Conflict;
  out.Rename = out.A.Renamed && out.B.Renamed ? rename : MarkRelation::None;
  return out;
}

// One reading of a container. Unlike a unit, it does not conflict merely because A and B changed
// different children; a child must itself conflict, or the container's own names and deletion
// must.
ThreeWayMark ContainerOf(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b, MarkRelation rename) {
  ThreeWayMark out;
  out.A = SideFrom(children, Common::Side::A, a);
  out.B = SideFrom(children, Common::Side::B, b);
  const bool bothRenamed = out.A.Renamed && out.B.Renamed;
  // The container's own conflict: two different new names, or a rename on one side against a
  // deletion on the other.
  const bool own = (bothRenamed && rename == MarkRelation::Conflict) ||
                   (out.A.Renamed && out.B.Op == MarkOp::Deleted) || (out.B.Renamed && out.A.Op == MarkOp::Deleted);
  out.HasConflicts =
      own || std::any_of(children.begin(), children.end(), [](const ThreeWayMark& c) { return c.IsConflict(); });
  // A conflict rules out Same, and both sides must have acted alike; without the Any tests an
  // untouched container would read Same, since AllSame holds for no children.
  const bool same = !out.HasConflicts && out.A.Any() && out.B.Any() && out.A == out.B && AllSame(children);
  out.Content = same ? MarkRelation::Same : MarkRelation::None;
  out.Rename = bothRenamed ? rename : MarkRelation::None;
  out.IsContainer = true;
  return out;
}

// The pessimistic reading, with what the optimistic one reads otherwise marked uncertain.
ThreeWayMark WithUncertainty(const ThreeWayMark& optimistic, const ThreeWayMark& pessimistic) {
  // Example: a child with an uncertain change by A gives A None in one reading and Changed in the
  // other, so A is shown Changed and uncertain. If another child has a certain change by A, both
  // readings give Changed and A stays certain.
  if (optimistic == pessimistic) return pessimistic;
  ThreeWayMark out = pessimistic;
  if (optimistic.A != pessimistic.A) out.AUncertain = true;
  if (optimistic.B != pessimistic.B) out.BUncertain = true;
  // The sides agree in both readings, so the difference must lie in the relation or the conflict
  // flag.
  if (optimistic.A == pessimistic.A && optimistic.B == pessimistic.B) out.RelationUncertain = true;
  return out;
}

}  // namespace

const char* ToString(MarkOp op) {
  switch (op) {
    case MarkOp::None:
      return "None";
    case MarkOp::Changed:
      return "Changed";
    case MarkOp::Added:
      return "Added";
    case MarkOp::Deleted:
      return "Deleted";
    case MarkOp::Moved:
      return "Moved";
  }
  return "?";
}

const char* ToString(MarkRelation relation) {
  switch (relation) {
    case MarkRelation::None:
      return "None";
    case MarkRelation::Same:
      return "Same";
    case MarkRelation::Conflict:
      return "Conflict";
  }
  return "?";
}

// Containers answer from the stored flag because their Content never holds Conflict. For the rest
// a conflict needs both sides to act, and a rename on one side only is enough: A changed and
// renamed, B just changed.
bool ThreeWayMark::IsConflict() const {
  if (IsContainer) return HasConflicts;
  if (!A.Any() || !B.Any()) return false;
  return A.Op != B.Op || A.Renamed != B.Renamed || Content == MarkRelation::Conflict ||
         Rename == MarkRelation::Conflict;
}

bool ThreeWayMark::IsSame() const {
  if (IsContainer) return Content == MarkRelation::Same;
  // When both sides only renamed, there is no operation and Content is None, so the rename
  // relation alone decides.
  return A.Any() && B.Any() && A == B && !IsConflict() && (A.Op == MarkOp::None || Content == MarkRelation::Same) &&
         (!A.Renamed || Rename == MarkRelation::Same);
}

ThreeWayMark ThreeWayMark::OneSide(Common::Side side, MarkOp op, bool renamed, bool uncertain) {
  ThreeWayMark mark;
  if (side == Common::Side::A) {
    mark.A = {op, renamed};
    mark.AUncertain = uncertain;
  } else {
    mark.B = {op, renamed};
    mark.BUncertain = uncertain;
  }
  return mark;
}

// The content argument matters only for equal operations other than Deleted. Callers may therefore
// pass a relation without first checking that both sides acted, since it is discarded or replaced
// in the other cases.
ThreeWayMark ThreeWayMark::Of(MarkSide a, MarkSide b, MarkRelation content, MarkRelation rename) {
  ThreeWayMark mark;
  mark.A = a;
  mark.B = b;
  if (a.Op == MarkOp::None || b.Op == MarkOp::None) {
    mark.Content = MarkRelation::None;
  } else if (a.Op != b.Op) {
    mark.Content = MarkRelation::Conflict;
  } else if (a.Op == MarkOp::Deleted) {
    mark.Content = MarkRelation::Same;
  } else {
    if (content == MarkRelation::None) throw Common::ArgumentException("content", kNeedsContent);
    mark.Content = content;
  }
  if (a.Renamed && b.Renamed) {
    if (rename == MarkRelation::None) throw Common::ArgumentException("rename", kNeedsRename);
    mark.Rename = rename;
  }
  return mark;
}

// The arguments are checked before the readings are taken, because UnitOf copies the relations
// without testing them.
ThreeWayMark ThreeWayMark::Unit(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b, MarkRelation content,
                                MarkRelation rename) {
  // Assumed does not carry the container flags over, so a container child would lose its
  // conflicts.
  if (std::any_of(children.begin(), children.end(), [](const ThreeWayMark& c) { return c.IsContainer; }))
    throw Common::ArgumentException("children", kContainerInUnit);
  if (a.Op == MarkOp::Added && b.Op == MarkOp::Added && content == MarkRelation::None)
    throw Common::ArgumentException("added", kNeedsAdded);
  if (a.Renamed && b.Renamed && rename == MarkRelation::None) throw Common::ArgumentException("rename", kNeedsRename);
  // Both readings get the same own sides and relations, so only the children's uncertainty can
  // make them differ. A caller with an uncertainty of its own must set the flag on the result.
  const auto optimistic = AssumedAll(children, false), pessimistic = AssumedAll(children, true);
  return WithUncertainty(UnitOf(optimistic, a, b, content, rename), UnitOf(pessimistic, a, b, content, rename));
}

// Takes the same two readings as Unit but needs no content relation, since two added sides are
// judged by their children.
ThreeWayMark ThreeWayMark::Container(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b,
                                     MarkRelation rename) {
  if (std::any_of(children.begin(), children.end(), [](const ThreeWayMark& c) { return c.IsContainer; }))
    throw Common::ArgumentException("children", kContainerInContainer);
  if (a.Renamed && b.Renamed && rename == MarkRelation::None) throw Common::ArgumentException("rename", kNeedsRename);
  const auto optimistic = AssumedAll(children, false), pessimistic = AssumedAll(children, true);
  return WithUncertainty(ContainerOf(optimistic, a, b, rename), ContainerOf(pessimistic, a, b, rename));
}

std::string MarkSide::ToString() const {
  return std::string("MarkSide { Op = ") + ThreeWay::ToString(Op) + ", Renamed = " + BoolText(Renamed) +
         ", Any = " + BoolText(Any()) + " }";
}

std::string ThreeWayMark::ToString() const {
  return "ThreeWayMark { A = " + A.ToString() + ", B = " + B.ToString() + ", Content = " + ThreeWay::ToString(Content) +
         ", Rename = " + ThreeWay::ToString(Rename) + ", AUncertain = " + BoolText(AUncertain) +
         ", BUncertain = " + BoolText(BUncertain) + ", RelationUncertain = " + BoolText(RelationUncertain) +
         ", IsContainer = " + BoolText(IsContainer) + ", HasConflicts = " + BoolText(HasConflicts) +
         ", Any = " + BoolText(Any()) + ", IsUncertain = " + BoolText(IsUncertain()) +
         ", IsConflict = " + BoolText(IsConflict()) + ", IsSame = " + BoolText(IsSame()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
