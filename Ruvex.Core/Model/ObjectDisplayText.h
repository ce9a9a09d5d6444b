#pragma once
// The text of a drawing object with its kind in front ("[Shape] Total"), with
// its struck ranges moved along or written inline as "~~".

#include <optional>
#include <string>
#include <utility>

#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Model {

class ObjectDisplayText {
 public:
  static std::string Prefix(const SheetObject& obj);
  // (text, struck ranges of that text or nullopt).
  static std::pair<std::string, std::optional<std::string>> OfWithStrikes(const SheetObject& obj);
  static std::string OfDecorated(const SheetObject& obj);
};

}  // namespace Ruvex::Core::Model
