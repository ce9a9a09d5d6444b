#pragma once
// Text widths for laying out legends: a typeface found by family name (the
// system's default typeface when the name is unknown), set at a size in
// pixels, and the width of a one-line text in that font. An interface, so that
// layouts can be checked with fixed metrics; the system service is FreeType
// over the fonts that fontconfig knows.

#include <memory>
#include <string_view>

namespace Ruvex::Excel {

class MeasuringFont {
 public:
  virtual ~MeasuringFont() = default;
  // Advance width in pixels of UTF-8 text set on one line.
  virtual double TextWidth(std::string_view text) const = 0;
};

class FontMeasurement {
 public:
  virtual ~FontMeasurement() = default;

  // The family's typeface in normal or bold style at `pixelSize` (above 0),
  // fully hinted and aliased. Fails with std::runtime_error when no typeface
  // is available at all.
  virtual std::unique_ptr<MeasuringFont> Open(std::string_view family, bool bold, double pixelSize) const = 0;

  // The process's service over the installed fonts.
  static const FontMeasurement& System();
};

}  // namespace Ruvex::Excel
