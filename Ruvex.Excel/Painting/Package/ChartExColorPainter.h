#pragma once
// Recolours a chartex part (the 2014 chart kinds: waterfall, treemap,
// sunburst, histogram, box and whisker, funnel) like classic charts: black
// text, no fills, gray series, then the marks of the chart area, titles and
// changed series. Chartex legends, data labels and markers get no marks.

#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"

namespace Ruvex::Excel {

class ChartExColorPainter {
 public:
  // A null paint only neutralises. Fails with InvalidDataException when the
  // root is not a chartex chartSpace or has no chart.
  static void Paint(XmlDocument& doc, const ChartPaint* paint, const PaintColors& colors);
};

}  // namespace Ruvex::Excel
