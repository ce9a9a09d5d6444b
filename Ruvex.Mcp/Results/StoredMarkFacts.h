#pragma once
// What the server reads off a stored row mark without the comparison that
// made it: whether it shows a change, and, for a three-way mark, whether it is
// a container mark and whether it is a conflict. A two-way mark has a content
// word; a three-way mark has none and its flags are true or absent.

#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::Mcp::Results {

class StoredMarkFacts {
 public:
  // Two-way: content other than "same", or a naming word. Three-way: either
  // side made an operation or renamed.
  static bool Any(const UseCase::StoredMark& mark);
  // Three-way only (false for two-way): a container conflicts when it has
  // conflicts inside; another mark when both sides acted and their operations
  // or renames differ, or a relation is a conflict.
  static bool IsConflict(const UseCase::StoredMark& mark);
  static bool IsContainer(const UseCase::StoredMark& mark);
  static bool HasConflicts(const UseCase::StoredMark& mark);
  // A side's stored word that names an operation.
  static bool IsOperation(const UseCase::OptionalText& word);
};

}  // namespace Ruvex::Mcp::Results
