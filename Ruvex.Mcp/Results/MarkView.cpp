/*
 * Turns a stored comparison mark into the view shown to the client, filling one of two separate
 * groups of fields: content and naming for a two-way mark, sides and relations for a three-way
 * one.
 */
#include "Ruvex.Mcp/Results/MarkView.h"

#include "Ruvex.Mcp/Results/StoredMarkFacts.h"

namespace Ruvex::Mcp::Results {

namespace {

using UseCase::OptionalText;

bool IsSet(const std::optional<bool>& flag) { return flag.value_or(false); }

std::optional<std::string> Word(const OptionalText& text) { return text.ToOptional(); }

}  // namespace

MarkView MarkView::From(const UseCase::StoredMark& mark) {
  MarkView view;
  if (!mark.IsThreeWay()) {
    // "maybeDiffers" is split in two: content "differs" plus the uncertain flag.
    const bool maybe = mark.content == "maybeDiffers";
    view.content = maybe ? std::string("differs") : *mark.content;
    view.naming = Word(mark.naming);
    if (maybe) view.uncertain = true;
    return view;
  }
  view.a = Word(mark.a);
  view.aRenamed = mark.aRenamed;
  view.b = Word(mark.b);
  view.bRenamed = mark.bRenamed;
  view.relation = Word(mark.relation);
  view.renameRelation = Word(mark.renameRelation);
  const bool container = IsSet(mark.container);
  // A container never reports a conflict of its own, only hasConflicts.
  view.conflict = !container && StoredMarkFacts::IsConflict(mark);
  if (container && IsSet(mark.hasConflicts)) view.hasConflicts = true;
  // One doubtful side or relation is enough to mark the whole view uncertain.
  if (IsSet(mark.aUncertain) || IsSet(mark.bUncertain) || IsSet(mark.relationUncertain)) view.uncertain = true;
  return view;
}

}  // namespace Ruvex::Mcp::Results
