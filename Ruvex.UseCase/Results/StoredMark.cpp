/*
 * Translates comparison marks into the words of a stored row and back again. Both Of overloads
 * start from an empty StoredMark and fill only what their kind of mark has, so the presence of the
 * content word tells the two kinds apart. ToTwoWay and ToThreeWay reverse this by comparing words,
 * so a word changed on one side of the translation must be changed on the other as well.
 */
#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::UseCase {

using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayNaming;

StoredMark StoredMark::Of(const Core::Comparison::TwoWayMark& mark) {
  StoredMark stored;
  // Each case sets a word, because IsThreeWay takes a mark without a content word for a three-way
  // one. A new enumerator needs a case here and a branch in ToTwoWay.
  switch (mark.Content) {
    case TwoWayContent::Same:
      stored.content = "same";
      break;
    case TwoWayContent::Differs:
      stored.content = "differs";
      break;
    case TwoWayContent::MaybeDiffers:
      stored.content = "maybeDiffers";
      break;
    case TwoWayContent::OnlyA:
      stored.content = "onlyA";
      break;
    case TwoWayContent::OnlyB:
      stored.content = "onlyB";
      break;
    case TwoWayContent::Moved:
      stored.content = "moved";
      break;
  }
  // Equal naming stores no word; ToTwoWay turns the absence back into Same.
  if (mark.Naming == TwoWayNaming::NameDiffers) stored.naming = "nameDiffers";
  if (mark.Naming == TwoWayNaming::PathDiffers) stored.naming = "pathDiffers";
  return stored;
}

namespace {

using Core::Comparison::ThreeWay::MarkOp;
using Core::Comparison::ThreeWay::MarkRelation;

OptionalText OpWord(MarkOp op) {
  switch (op) {
    case MarkOp::Changed:
      return "changed";
    case MarkOp::Added:
      return "added";
    case MarkOp::Deleted:
      return "deleted";
    case MarkOp::Moved:
      return "moved";
    case MarkOp::None:
      break;
  }
  return std::nullopt;
}

OptionalText RelationWord(MarkRelation relation) {
  if (relation == MarkRelation::Same) return "same";
  if (relation == MarkRelation::Conflict) return "conflict";
  return std::nullopt;
}

// Keeps false out of the stored row: true stays true, false becomes absent, and ToThreeWay reads
// absent as false again.
std::optional<bool> TrueOrAbsent(bool value) { return value ? std::optional<bool>(true) : std::nullopt; }

}  // namespace

StoredMark StoredMark::Of(const Core::Comparison::ThreeWay::ThreeWayMark& mark) {
  StoredMark stored;
  stored.a = OpWord(mark.A.Op);
  stored.aRenamed = TrueOrAbsent(mark.A.Renamed);
  stored.b = OpWord(mark.B.Op);
  stored.bRenamed = TrueOrAbsent(mark.B.Renamed);
  stored.relation = RelationWord(mark.Content);
  stored.renameRelation = RelationWord(mark.Rename);
  stored.aUncertain = TrueOrAbsent(mark.AUncertain);
  stored.bUncertain = TrueOrAbsent(mark.BUncertain);
  stored.relationUncertain = TrueOrAbsent(mark.RelationUncertain);
  stored.container = TrueOrAbsent(mark.IsContainer);
  stored.hasConflicts = TrueOrAbsent(mark.HasConflicts);
  return stored;
}

Core::Comparison::ThreeWay::ThreeWayMark StoredMark::ToThreeWay() const {
  // An absent word equals no literal, so it falls through the comparisons to None, which is how
  // OpWord's missing word for None comes back.
  const auto op = [](const OptionalText& word) {
    return word == "changed"   ? MarkOp::Changed
           : word == "added"   ? MarkOp::Added
           : word == "deleted" ? MarkOp::Deleted
           : word == "moved"   ? MarkOp::Moved
                               : MarkOp::None;
  };
  const auto relationOf = [](const OptionalText& word) {
    return word == "same" ? MarkRelation::Same : word == "conflict" ? MarkRelation::Conflict : MarkRelation::None;
  };
  const auto set = [](const std::optional<bool>& flag) { return flag.value_or(false); };
  Core::Comparison::ThreeWay::ThreeWayMark mark;
  mark.A = {op(a), set(aRenamed)};
  mark.B = {op(b), set(bRenamed)};
  mark.Content = relationOf(relation);
  mark.Rename = relationOf(renameRelation);
  mark.AUncertain = set(aUncertain);
  mark.BUncertain = set(bUncertain);
  mark.RelationUncertain = set(relationUncertain);
  mark.IsContainer = set(container);
  mark.HasConflicts = set(hasConflicts);
  return mark;
}

Core::Comparison::TwoWayMark StoredMark::ToTwoWay() const {
  Core::Comparison::TwoWayMark mark;
  // The last branch takes in "moved" together with any word not listed above it, so a new content
  // word must be compared before it.
  mark.Content = content == "same"           ? TwoWayContent::Same
                 : content == "differs"      ? TwoWayContent::Differs
                 : content == "maybeDiffers" ? TwoWayContent::MaybeDiffers
                 : content == "onlyA"        ? TwoWayContent::OnlyA
                 : content == "onlyB"        ? TwoWayContent::OnlyB
                                             : TwoWayContent::Moved;
  mark.Naming = naming == "nameDiffers"   ? TwoWayNaming::NameDiffers
                : naming == "pathDiffers" ? TwoWayNaming::PathDiffers
                                          : TwoWayNaming::Same;
  return mark;
}

}  // namespace Ruvex::UseCase
