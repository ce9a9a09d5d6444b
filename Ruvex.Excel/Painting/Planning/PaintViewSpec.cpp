/*
 * Supplies the view settings: one shared instance with every member at its default, and a fresh
 * one for each reset request.
 */
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"

namespace Ruvex::Excel {

const PaintViewSpec& PaintViewSpec::Default() {
  static const PaintViewSpec spec;
  return spec;
}

PaintViewSpec PaintViewSpec::Reset(std::vector<std::string> preferredSheets) {
  PaintViewSpec spec;
  spec.PreferredActiveSheets = Core::Common::SharedCollection<std::vector<std::string>>(std::move(preferredSheets));
  spec.ResetViews = true;
  return spec;
}

}  // namespace Ruvex::Excel
