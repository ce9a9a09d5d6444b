#pragma once
// What one painted copy reports back to its runner.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Painting/UnpaintedElement.h"

namespace Ruvex::Excel {

struct PaintOutcome {
  std::shared_ptr<const std::vector<UnpaintedElement>> Unpainted =
      std::make_shared<const std::vector<UnpaintedElement>>();
  // The sheet made active, set only when views were reset and one was chosen.
  std::optional<std::string> ActiveSheet;
  // A legacy copy painted with reduced cell styles; always false for packages.
  bool StylesReduced = false;

  // Lists compare by identity.
  friend bool operator==(const PaintOutcome&, const PaintOutcome&) = default;
};

}  // namespace Ruvex::Excel
