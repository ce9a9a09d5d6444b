/*
 * Turns a three-way mark into its short text, with all words fetched by key through a translate
 * function, by default the one from Loc. A mark without any change is one translated text of its
 * own, to which no braces are added here; any other mark gets its text from the Writer, wrapped in
 * braces. The Writer first handles a change on one side only, then containers, then two sides that
 * differ, and last two sides that did the same, where content and rename may relate differently. A
 * question mark follows the text when the mark is uncertain.
 */
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase {

using Core::Comparison::ThreeWay::MarkOp;
using Core::Comparison::ThreeWay::MarkRelation;
using Localization::FormatArg;
using Localization::Loc;

namespace {

std::string Fill(std::string_view pattern, std::string_view first, std::string_view second) {
  const FormatArg args[] = {FormatArg(first), FormatArg(second)};
  return Loc::FormatText(pattern, args);
}

}  // namespace

std::string ThreeWayMarkText::Format(const Mark& mark) {
  return Format(mark, [](std::string_view key) { return Loc::Get(key); });
}

std::string ThreeWayMarkText::Format(const Mark& mark, const Translate& translate) {
  if (!mark.Any()) return translate("Mark.Unchanged");
  return "{" + Writer(translate).Body(mark) + "}";
}

std::string ThreeWayMarkText::Writer::Relation(MarkRelation relation) const {
  return translate_(std::string("Mark.Rel.") + Core::Comparison::ThreeWay::ToString(relation));
}

std::string ThreeWayMarkText::Writer::Group(std::string_view label, const MarkSide& side) const {
  const std::string renamed = translate_("Mark.Op.Renamed");
  std::string op;
  // Body passes only sides with some change, so no operation here means the side was just renamed.
  if (side.Op == MarkOp::None) {
    op = renamed;
  } else {
    op = translate_(std::string("Mark.Op.") + Core::Comparison::ThreeWay::ToString(side.Op));
    if (side.Renamed) op = Fill(translate_("Mark.Op.And"), op, renamed);
  }
  return Fill(translate_("Mark.Side"), label, op);
}

std::string ThreeWayMarkText::Writer::Body(const Mark& mark) const {
  const std::string q = mark.IsUncertain() ? "?" : "";
  const bool hasA = mark.A.Any();
  const bool hasB = mark.B.Any();
  if (hasA && !hasB) return Group("A", mark.A) + q;
  if (hasB && !hasA) return Group("B", mark.B) + q;
  if (!hasA) return "";
  const bool equal = mark.A == mark.B;
  if (mark.IsContainer) {
    // A container deleted on both sides gets no "same" word, and a conflict inside takes
    // precedence over it.
    const bool bothDeleted = equal && mark.A.Op == MarkOp::Deleted;
    std::string relation;
    if (mark.HasConflicts)
      relation = " " + translate_("Mark.Rel.HasConflicts");
    else if (mark.Content == MarkRelation::Same && !bothDeleted)
      relation = " " + Relation(MarkRelation::Same);
    const std::string groups = equal ? Group("AB", mark.A) : Group("A", mark.A) + ", " + Group("B", mark.B);
    return groups + relation + q;
  }
  if (!equal) return Group("A", mark.A) + ", " + Group("B", mark.B) + " " + Relation(MarkRelation::Conflict) + q;
  const std::string content =
      mark.Content != MarkRelation::None && mark.A.Op != MarkOp::Deleted ? " " + Relation(mark.Content) : "";
  const std::string rename = mark.Rename != MarkRelation::None ? " " + Relation(mark.Rename) : "";
  if (mark.A.Op == MarkOp::None) return Group("AB", mark.A) + rename + q;
  if (!mark.A.Renamed) return Group("AB", mark.A) + content + q;
  // One relation word can serve both operation and rename only if they agree; a deletion counts as
  // the same on both sides. Changed and renamed with both relations Same gives one group, "AB
  // changed and renamed (same)". With Content Conflict and Rename Same the groups split: "AB
  // changed (conflict), AB renamed (same)".
  const MarkRelation expected = mark.A.Op == MarkOp::Deleted ? MarkRelation::Same : mark.Content;
  if (mark.Rename == expected) return Group("AB", mark.A) + rename + q;
  return Group("AB", {mark.A.Op, false}) + content + q + ", " + Group("AB", {MarkOp::None, true}) + rename;
}

}  // namespace Ruvex::UseCase
