#pragma once
// A tool body's view of its call's arguments, read after the argument check
// has passed them: top-level names exactly as declared, numbers also when the
// client wrote them as strings. A JSON null counts as absent. A value of the
// wrong kind here means the check let it through: a programming error.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

class CallArguments {
 public:
  // `arguments`: the argument object, or null for a call without one.
  explicit CallArguments(const Json* arguments) : arguments_(arguments) {}

  // The value under that name; null when absent or JSON null.
  const Json* Value(std::string_view name) const;
  bool Has(std::string_view name) const { return Value(name) != nullptr; }

  std::optional<std::string> Text(std::string_view name) const;
  // Throws std::invalid_argument naming the argument when it is absent.
  std::string RequiredText(std::string_view name) const;
  bool Boolean(std::string_view name, bool fallback) const;
  int Integer(std::string_view name, int fallback) const;
  std::optional<std::vector<std::string>> Texts(std::string_view name) const;

 private:
  const Json* arguments_;
};

}  // namespace Ruvex::Mcp
