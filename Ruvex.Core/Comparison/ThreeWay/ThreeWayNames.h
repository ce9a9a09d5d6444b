#pragma once
// Composes the defined-name results of the two halves of a three-way book
// comparison into three-way name changes: one per origin name either side
// touched and one per name added on a side; the variants for names some book
// could not read and for a derived book that is absent.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/NameDiff.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNameChange.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayNames {
 public:
  // A sheet name of a half's derived side to the origin's sheet name.
  using ScopeToO = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

  static ThreeWayNameSide NameSide(const NameDiff* difference);
  // Through the half's sheet pairs; a sheet without partner keeps its name.
  static ScopeToO ScopeMapOf(const BookComparison& half);
  static std::vector<ThreeWayNameChange> Names(const std::vector<NameDiff>& oa, const std::vector<NameDiff>& ob,
                                               const ScopeToO& scopeA, const ScopeToO& scopeB);
  // Some book's names could not be read.
  static std::vector<ThreeWayNameChange> UnreadNames(const BookComparison& oa, const BookComparison& ob);
  // The derived book on `missing` is absent (deleted, or `unknown`: unreadable).
  static std::vector<ThreeWayNameChange> MissingNames(Common::Side missing, bool unknown,
                                                      const std::vector<NameDiff>& kept);
  static std::optional<std::vector<ThreeWayNameChange>> MissingUnreadNames(
      Common::Side missing, const std::optional<UnreadItems<Model::DefinedName>>& kept);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
