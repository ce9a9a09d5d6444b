/*
 * Keeps two shared reveal presets, each built on its first call and then returned by reference.
 */
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"

namespace Ruvex::Excel {

const PaintRevealSpec& PaintRevealSpec::None() {
  static const PaintRevealSpec spec{false, 0, 0};
  return spec;
}

const PaintRevealSpec& PaintRevealSpec::Tidy() {
  static const PaintRevealSpec spec{true, 9.0, 1.75};
  return spec;
}

}  // namespace Ruvex::Excel
