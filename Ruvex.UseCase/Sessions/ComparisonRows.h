#pragma once
// The flat result rows of one finished comparison, whatever its kind, made
// from the same text trees the user reads; the session record stores them.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"

namespace Ruvex::UseCase::Sessions {

class ComparisonRows {
 public:
  // The comparison record of a run; empty for none.
  using Comparison = std::variant<std::monostate, std::shared_ptr<const Core::Comparison::SheetComparison>,
                                  std::shared_ptr<const Core::Comparison::BookComparison>,
                                  std::shared_ptr<const Core::Comparison::FolderComparison>,
                                  std::shared_ptr<const Core::Comparison::TreeComparison>,
                                  std::shared_ptr<const Core::Comparison::ThreeWay::ThreeWayBookComparison>,
                                  std::shared_ptr<const Core::Comparison::ThreeWay::ThreeWayTreeComparison>>;

  // Throws ArgumentNullException naming "comparison" for none, and
  // std::bad_variant_access when the record is not of the kind's type.
  // The source paths only choose the separators of tree rows.
  static std::vector<ComparisonRow> For(ComparisonKind kind, const Comparison& comparison,
                                        const std::optional<std::string>& srcO, const std::optional<std::string>& srcA,
                                        const std::optional<std::string>& srcB);
};

}  // namespace Ruvex::UseCase::Sessions
