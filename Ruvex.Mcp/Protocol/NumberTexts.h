#pragma once
// The exact text of numbers in a received message that reading it as JSON
// would not give back: "3e9" reads as a double that prints as 3000000000.0.
// A refusal that quotes a value must quote it as the client wrote it.
//
// Keyed by the address of the number's node in the parsed document. Moving a
// document keeps the addresses of everything inside an object or array, so
// the map stays valid while the message's arguments are moved along with
// their call; a copy of the document is not covered.

#include <string>
#include <unordered_map>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::Mcp {

using Json = UseCase::Json;

class NumberTexts {
 public:
  void Add(const Json* node, std::string text) { texts_[node] = std::move(text); }

  // The number as the client wrote it when it was recorded, else its JSON text.
  std::string TextOf(const Json& value) const {
    if (const auto found = texts_.find(&value); found != texts_.end()) return found->second;
    return UseCase::DumpJson(value);
  }

  bool empty() const noexcept { return texts_.empty(); }

  // The texts of the numbers inside `node` (it included), for a part of the
  // message that goes its own way.
  NumberTexts Within(const Json& node) const {
    NumberTexts own;
    if (!texts_.empty()) own.Collect(node, *this);
    return own;
  }

 private:
  void Collect(const Json& node, const NumberTexts& all) {
    if (node.is_structured()) {
      for (const Json& child : node) Collect(child, all);
    } else if (const auto found = all.texts_.find(&node); found != all.texts_.end()) {
      texts_.emplace(found->first, found->second);
    }
  }

  std::unordered_map<const Json*, std::string> texts_;
};

}  // namespace Ruvex::Mcp
