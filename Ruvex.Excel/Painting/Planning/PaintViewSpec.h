#pragma once
// How a copy opens: whether its sheet views are reset, and which sheets it
// prefers to open at, in order.

#include <string>
#include <vector>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Excel {

struct PaintViewSpec {
  Core::Common::SharedCollection<std::vector<std::string>> PreferredActiveSheets;
  bool ResetViews = false;

  static const PaintViewSpec& Default();
  static PaintViewSpec Reset(std::vector<std::string> preferredSheets);

  friend bool operator==(const PaintViewSpec&, const PaintViewSpec&) = default;
};

}  // namespace Ruvex::Excel
