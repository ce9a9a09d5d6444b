#pragma once
// How the item of one result row looks on one side (O, A or B). The row
// builder fills only the fields that fit the item; the rest stay absent.

#include <optional>

#include "Ruvex.UseCase/Results/OptionalText.h"

namespace Ruvex::UseCase {

struct RowSide {
  OptionalText name = {};
  OptionalText at = {};   // cell address, anchor or line label
  OptionalText gap = {};  // the gap a one-sided run sits in, without brackets
  OptionalText value = {};
  std::optional<bool> unknown = {};  // set to true only
  OptionalText absent = {};          // absence word such as "noSheet"
  OptionalText link = {};
  OptionalText hint = {};
  OptionalText strike = {};  // "0-3,5-7"
  OptionalText type = {};
  OptionalText element = {};
  OptionalText refersTo = {};
  OptionalText values = {};
  OptionalText categories = {};

  friend bool operator==(const RowSide&, const RowSide&) = default;
};

}  // namespace Ruvex::UseCase
