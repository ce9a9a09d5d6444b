#pragma once
// The mark of a result row as words, so that a stored row needs no enumeration
// of the comparison engine to be read back. A two-way mark fills content and
// naming only; a three-way mark leaves both absent and its truth values are
// true or absent, never false.

#include <optional>

#include "Ruvex.UseCase/Results/OptionalText.h"

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"

namespace Ruvex::UseCase {

struct StoredMark {
  OptionalText content = {};  // "same", "differs", "maybeDiffers", "onlyA", "onlyB", "moved"
  OptionalText naming = {};   // "nameDiffers", "pathDiffers"
  OptionalText a = {};        // "changed", "added", "deleted", "moved"
  std::optional<bool> aRenamed = {};
  OptionalText b = {};
  std::optional<bool> bRenamed = {};
  OptionalText relation = {};  // "same", "conflict"
  OptionalText renameRelation = {};
  std::optional<bool> aUncertain = {};
  std::optional<bool> bUncertain = {};
  std::optional<bool> relationUncertain = {};
  std::optional<bool> container = {};
  std::optional<bool> hasConflicts = {};

  bool IsThreeWay() const noexcept { return !content.has_value(); }

  // The content and naming words of a two-way mark.
  static StoredMark Of(const Core::Comparison::TwoWayMark& mark);
  // The operation and relation words of a three-way mark; unset truths absent.
  static StoredMark Of(const Core::Comparison::ThreeWay::ThreeWayMark& mark);
  // The way back, exact words only: an unknown or absent content word reads as
  // Moved, an unknown naming word as Same; never fails.
  Core::Comparison::TwoWayMark ToTwoWay() const;
  // The way back for a three-way mark: unknown words read as no operation or
  // no relation, absent truths as false; never fails.
  Core::Comparison::ThreeWay::ThreeWayMark ToThreeWay() const;

  friend bool operator==(const StoredMark&, const StoredMark&) = default;
};

}  // namespace Ruvex::UseCase
