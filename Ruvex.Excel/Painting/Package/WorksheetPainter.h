#pragma once
// Rewrites one sheet part (worksheet or chart sheet) of a painted copy in a
// single streaming pass. Always: conditional formatting goes. With a plan:
// the tab is coloured; differing, one-side and moved cells, rows and columns
// point at painted cell formats; cells of unknown value get the dotted fill;
// rows and cells that must show a fill but are missing are written, merged
// into the source's order; the new legend drawing is referenced. Without a
// plan: the tab colour goes. When asked: views are reset, hidden rows and
// columns revealed. Only sheetPr, sheetViews, sheetFormatPr and cols are ever
// held whole; rows and cells pass through one by one.

#include <cstdint>
#include <optional>
#include <string>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Package/StylesBuilder.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Painting/Planning/SheetViewState.h"

namespace Ruvex::Excel {

class WorksheetPainter {
 public:
  // Malformed source XML and writer failures pass to the caller. A part of
  // known size past a few MB has its rows rewritten on several cores, to the
  // same bytes.
  static void PaintWorksheet(Formats::ByteSource& input, Formats::XmlOutput& output, const SheetPaintPlan* plan,
                             StylesBuilder& styles, const PaintColors& colors, const SheetViewState& view,
                             const PaintRevealSpec& reveal, const std::optional<std::string>& legendRelId,
                             std::optional<std::uint64_t> partSize = std::nullopt);

  // The `drawing` element that points at a sheet's drawing part.
  static void WriteDrawingReference(Formats::XmlStreamWriter& writer, const std::string& relId);
};

}  // namespace Ruvex::Excel
