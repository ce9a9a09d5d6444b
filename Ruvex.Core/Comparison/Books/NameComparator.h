#pragma once
// Compares the defined names of two books. Names pair by (scope, name), the
// scope translated from A's sheets to B's through the sheet pairing: first
// exactly, then ignoring the letter case of the name; within each, pairs with
// equivalent references are preferred. Names whose scope could not be read
// pair by name alone afterwards.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Books/NameDiff.h"
#include "Ruvex.Core/Model/DefinedName.h"

namespace Ruvex::Core::Comparison {

class NameComparator {
 public:
  // An A sheet name to the name of its partner in B, or nothing.
  using ScopeMap = std::function<std::optional<std::string>(const std::string&)>;
  using NamePair = std::pair<const Model::DefinedName*, const Model::DefinedName*>;

  // Throws ArgumentNullException("mapScopeAtoB") for an empty map.
  static std::vector<NameDiff> Compare(std::span<const Model::DefinedName> a, std::span<const Model::DefinedName> b,
                                       const ScopeMap& mapScopeAtoB);
  // Every A name in order with its partner or null, then every unused B name.
  static std::vector<NamePair> Match(std::span<const Model::DefinedName> a, std::span<const Model::DefinedName> b,
                                     const ScopeMap& mapScopeAtoB);
  // False when either side is unreadable; else the references compare equal.
  static bool Equivalent(const Model::DefinedName& a, const Model::DefinedName& b);
  static bool SameRefersTo(std::string_view x, std::string_view y);
  // Without a leading "=".
  static std::string_view NormalizeRefersTo(std::string_view refersTo);
};

}  // namespace Ruvex::Core::Comparison
