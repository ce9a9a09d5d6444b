#pragma once
// Font measurement with FreeType over the fonts fontconfig knows. A family is
// matched as fontconfig matches it for any application, so an unknown name
// gives the default typeface; characters the matched typeface lacks are
// measured in the next typeface of fontconfig's fallback list that has them,
// as a text renderer would draw them.

#include "Ruvex.Excel/Fonts/FontMeasurement.h"

namespace Ruvex::Excel {

class FreeTypeFontMeasurement final : public FontMeasurement {
 public:
  std::unique_ptr<MeasuringFont> Open(std::string_view family, bool bold, double pixelSize) const override;
};

}  // namespace Ruvex::Excel
