#pragma once
// How the item of one result row looks on one side (O, A or B). The row
// builder fills only the fields that fit the item; the rest stay absent.

#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct RowSide {
  std::optional<std::string> name = {};
  std::optional<std::string> at = {};   // cell address, anchor or line label
  std::optional<std::string> gap = {};  // the gap a one-sided run sits in, without brackets
  std::optional<std::string> value = {};
  std::optional<bool> unknown = {};  // set to true only
  std::optional<std::string> absent = {};  // absence word such as "noSheet"
  std::optional<std::string> link = {};
  std::optional<std::string> hint = {};
  std::optional<std::string> strike = {};  // "0-3,5-7"
  std::optional<std::string> type = {};
  std::optional<std::string> element = {};
  std::optional<std::string> refersTo = {};
  std::optional<std::string> values = {};
  std::optional<std::string> categories = {};

  friend bool operator==(const RowSide&, const RowSide&) = default;
};

}  // namespace Ruvex::UseCase
