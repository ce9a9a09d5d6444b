// Font measurement: the digit width that anchors drawings to cells, with
// fixed metrics; and the system service over the installed fonts, which the
// legend texts of every language must fit.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <new>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Fonts/DigitWidth.h"
#include "Ruvex.Excel/Fonts/FontMeasurement.h"
#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

// Every character is `perPixel` x the pixel size wide, except those listed.
class FixedMetrics final : public FontMeasurement {
 public:
  double PerPixel = 0.5;
  std::map<char32_t, double> Widths;  // in pixels, whatever the size
  mutable std::vector<std::pair<std::string, double>> Opened;
  bool Fail = false;
  bool OutOfMemory = false;

  std::unique_ptr<MeasuringFont> Open(std::string_view family, bool, double pixelSize) const override {
    if (OutOfMemory) throw std::bad_alloc();
    if (Fail) throw std::runtime_error("no typeface");
    Opened.emplace_back(std::string(family), pixelSize);
    return std::make_unique<Font>(*this, pixelSize);
  }

 private:
  struct Font final : MeasuringFont {
    Font(const FixedMetrics& m, double px) : metrics(m), pixels(px) {}
    double TextWidth(std::string_view text) const override {
      double w = 0;
      for (char32_t c : Core::Text::ToCodePoints(text)) {
        auto it = metrics.Widths.find(c);
        w += it != metrics.Widths.end() ? it->second : metrics.PerPixel * pixels;
      }
      return w;
    }
    const FixedMetrics& metrics;
    double pixels;
  };
};

TEST(FontMeasurementTests, DigitWidthIsTheWidestDigitAtTheFontsPixelSize) {
  FixedMetrics metrics;
  metrics.Widths = {{U'4', 7.6}, {U'1', 3}};
  metrics.PerPixel = 0.2;  // 11 pt = 15 px: other digits 3 px
  EXPECT_EQ(DigitWidth(metrics, "Calibri", 11), 8);
  EXPECT_EQ(metrics.Opened, (std::vector<std::pair<std::string, double>>{{"Calibri", 15}}));

  FixedMetrics tiny;
  tiny.PerPixel = 0.01;
  EXPECT_EQ(DigitWidth(tiny, "Arial", 10), 7);  // below one pixel
  FixedMetrics failing;
  failing.Fail = true;
  EXPECT_EQ(DigitWidth(failing, "Arial", 10), 7);
  FixedMetrics exhausted;
  exhausted.OutOfMemory = true;
  EXPECT_THROW(DigitWidth(exhausted, "Arial", 10), std::bad_alloc);
}

TEST(FontMeasurementTests, SystemServiceMeasuresWithAnyFamilyName) {
  std::unique_ptr<MeasuringFont> font;
  try {
    font = FontMeasurement::System().Open("No Such Family Ruvex", false, 20);
  } catch (const std::runtime_error& e) {
    FAIL() << "no fonts installed (scripts/setup installs them): " << e.what();
  }
  const double one = font->TextWidth("0");
  EXPECT_GT(one, 0);
  EXPECT_EQ(font->TextWidth("00"), 2 * one);
  EXPECT_EQ(font->TextWidth(""), 0);
  EXPECT_GT(font->TextWidth("凡例"), 0);
  auto bold = FontMeasurement::System().Open("No Such Family Ruvex", true, 20);
  EXPECT_GE(bold->TextWidth("Legend"), font->TextWidth("Legend"));
  EXPECT_THROW(FontMeasurement::System().Open("x", false, 0), std::out_of_range);
  const int digit = DigitWidth(FontMeasurement::System(), "Calibri", 11);
  EXPECT_GE(digit, 5);
  EXPECT_LE(digit, 11);
}

// Legend texts do not wrap: each must fit its box in every language, in the
// fonts a renderer here would substitute for the legend's own.
TEST(FontMeasurementTests, LegendTextsFitTheirBoxes) {
  const std::string saved = Localization::Loc::Language();
  const std::vector<PaintLegend> legends = {
      PaintLegend::TwoWay(Core::Common::Side::A, true), PaintLegend::TwoWay(Core::Common::Side::B, true),
      PaintLegend::ThreeWay(ThreeWayBook::O, true), PaintLegend::ThreeWay(ThreeWayBook::A, true),
      PaintLegend::ThreeWay(ThreeWayBook::B, true)};
  for (const char* language : {"ja", "en", "zh"}) {
    Localization::Loc::SetLanguage(language);
    const LegendFont face = PaintLegend::FontFor(language);
    std::map<std::pair<double, bool>, std::unique_ptr<MeasuringFont>> fonts;
    for (const PaintLegend& legend : legends) {
      for (const LegendBox& box : legend.Boxes(PaintColors::Default())) {
        if (!box.Text) continue;
        auto& font = fonts[{box.FontPt, box.Bold}];
        if (!font) {
          try {
            // Points as pixels: widths come out in points.
            font = FontMeasurement::System().Open(face.Name, box.Bold, box.FontPt);
          } catch (const std::runtime_error& e) {
            Localization::Loc::SetLanguage(saved);
            FAIL() << "no fonts installed (scripts/setup installs them): " << e.what();
          }
        }
        // The text inset is 2 points on either side.
        EXPECT_LE(font->TextWidth(*box.Text), box.W - 4) << language << ": " << *box.Text;
      }
    }
  }
  Localization::Loc::SetLanguage(saved);
}

}  // namespace
}  // namespace Ruvex::Excel
