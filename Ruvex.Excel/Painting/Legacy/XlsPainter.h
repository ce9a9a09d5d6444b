#pragma once
// Writes the highlighted copy of a legacy workbook (.xls, BIFF8) through our
// own record-preserving book model: the book's own colours are neutralised,
// every sheet with a plan gets its tab colour, fills, dotted unknown cells
// and comment colours, hidden content may be revealed and views reset. The
// copy is built in memory and written as a whole; when the first pass had to
// use plain styles (or reached the style limit), a second pass over a book
// whose duplicate styles were merged is the one written. Drawing objects are
// cleaned and painted through their Escher properties, charts record by
// record.

#include <string>

#include "Ruvex.Excel/Painting/PaintOutcome.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Xls/LegacyXlsFile.h"

namespace Ruvex::Excel {

class XlsPainter {
 public:
  struct Inputs {
    const SheetPlans& BySheet;
    const PaintColors& Colors;
    const PaintViewSpec& View;
    const PaintRevealSpec& Reveal;
    bool ShowLegend = false;
  };
  struct Copy {
    std::string Bytes;  // the whole compound file
    PaintOutcome Outcome;
  };

  // Both passes as needed, in memory. BIFF5 gives WorkbookNotPaintedException
  // (Biff5); the style limit in the second pass, (TooManyStyles).
  static Copy Paint(LegacyXlsFile& src, const Inputs& in);
  // One pass; `mergeDuplicates` merges duplicate styles first.
  static Copy PaintOnce(LegacyXlsFile& src, const Inputs& in, bool mergeDuplicates);
  // Writes a copy as a new file at `dstPath` (owner-only, built without a
  // name beside it and named only when complete; an existing file fails it
  // with EEXIST).
  static void Save(const std::string& bytes, const std::string& dstPath);
};

}  // namespace Ruvex::Excel
