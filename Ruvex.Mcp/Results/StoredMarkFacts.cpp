/*
 * Answers yes-or-no questions about a stored mark, taking an absent flag as false and an absent
 * word as no operation. For a three-way mark that is not a container, the change and conflict
 * tests start from the same two facts per side: an operation word and a rename flag.
 */
#include "Ruvex.Mcp/Results/StoredMarkFacts.h"

namespace Ruvex::Mcp::Results {

namespace {

bool FlagSet(const std::optional<bool>& flag) { return flag.value_or(false); }

}  // namespace

bool StoredMarkFacts::IsOperation(const UseCase::OptionalText& word) {
  return word == "changed" || word == "added" || word == "deleted" || word == "moved";
}

bool StoredMarkFacts::Any(const UseCase::StoredMark& mark) {
  if (!mark.IsThreeWay()) return mark.ToTwoWay().Any();
  return IsOperation(mark.a) || FlagSet(mark.aRenamed) || IsOperation(mark.b) || FlagSet(mark.bRenamed);
}

bool StoredMarkFacts::IsContainer(const UseCase::StoredMark& mark) {
  return mark.IsThreeWay() && FlagSet(mark.container);
}

bool StoredMarkFacts::HasConflicts(const UseCase::StoredMark& mark) {
  return mark.IsThreeWay() && FlagSet(mark.hasConflicts);
}

bool StoredMarkFacts::IsConflict(const UseCase::StoredMark& mark) {
  if (!mark.IsThreeWay()) return false;
  if (FlagSet(mark.container)) return FlagSet(mark.hasConflicts);
  const bool aRenamed = FlagSet(mark.aRenamed);
  const bool bRenamed = FlagSet(mark.bRenamed);
  const bool aOp = IsOperation(mark.a);
  const bool bOp = IsOperation(mark.b);
  if (!(aOp || aRenamed) || !(bOp || bRenamed)) return false;
  const std::string opA = aOp ? *mark.a : std::string();
  const std::string opB = bOp ? *mark.b : std::string();
  // Both sides have acted here. Changed against changed conflicts only if a relation says so or
  // just one side renamed, while changed against deleted, or changed against a bare rename,
  // conflicts by itself.
  return opA != opB || aRenamed != bRenamed || mark.relation == "conflict" || mark.renameRelation == "conflict";
}

}  // namespace Ruvex::Mcp::Results
