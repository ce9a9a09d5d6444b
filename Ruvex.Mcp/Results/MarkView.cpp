#include "Ruvex.Mcp/Results/MarkView.h"

namespace Ruvex::Mcp::Results {

namespace {

using UseCase::OptionalText;

// A side's stored operation word that counts as an operation.
bool IsOperation(const OptionalText& word) {
  return word == "changed" || word == "added" || word == "deleted" || word == "moved";
}

bool IsSet(const std::optional<bool>& flag) { return flag.value_or(false); }

// A three-way mark read back from its words: a container conflicts when it has
// conflicts inside; any other row only when both sides did something and they
// did different things, or exactly one renamed, or a relation is a conflict.
bool IsThreeWayConflict(const UseCase::StoredMark& mark) {
  if (IsSet(mark.container)) return IsSet(mark.hasConflicts);
  const bool aRenamed = IsSet(mark.aRenamed);
  const bool bRenamed = IsSet(mark.bRenamed);
  const bool aAny = IsOperation(mark.a) || aRenamed;
  const bool bAny = IsOperation(mark.b) || bRenamed;
  if (!aAny || !bAny) return false;
  const std::string opA = IsOperation(mark.a) ? *mark.a : std::string();
  const std::string opB = IsOperation(mark.b) ? *mark.b : std::string();
  return opA != opB || aRenamed != bRenamed || mark.relation == "conflict" || mark.renameRelation == "conflict";
}

std::optional<std::string> Word(const OptionalText& text) { return text.ToOptional(); }

}  // namespace

MarkView MarkView::From(const UseCase::StoredMark& mark) {
  MarkView view;
  if (!mark.IsThreeWay()) {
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
  view.conflict = !container && IsThreeWayConflict(mark);
  if (container && IsSet(mark.hasConflicts)) view.hasConflicts = true;
  if (IsSet(mark.aUncertain) || IsSet(mark.bUncertain) || IsSet(mark.relationUncertain)) view.uncertain = true;
  return view;
}

}  // namespace Ruvex::Mcp::Results
