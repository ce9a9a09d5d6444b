#pragma once
// The one entry that writes the marked (painted) copy of a compared
// workbook, in the source's own format. A package is rewritten part by part
// (a legacy .xls is painted whole in memory, in `Prepare`, through its record
// model) into a hidden temporary file next to the destination, which is moved
// onto the destination only when complete and never over an existing file; so
// either the whole copy exists afterwards or nothing does. The source is
// only read. Parts that fail to paint are copied unchanged and reported in
// the outcome; failures of the whole copy pass to the caller.

#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Excel/Painting/PaintOutcome.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

class ExcelPainter {
 public:
  // A copy whose source is opened and routed but not written yet, so that the
  // sheet it opens on is known before the long write. Painting is Prepare,
  // then Write; both may fail as Paint does.
  class Prepared {
   public:
    Prepared(Prepared&&) noexcept;
    Prepared& operator=(Prepared&&) noexcept;
    ~Prepared();

    const std::optional<std::string>& ActiveSheet() const;
    // Writes the copy; call once. Needs nothing of the caller's arguments.
    PaintOutcome Write();

   private:
    friend class ExcelPainter;
    struct State;
    explicit Prepared(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };

  // One copy to paint: the source (with its password) and the destination,
  // the plans by sheet, the colors, the sheet the copy opens on, what it
  // reveals, and whether it gets a legend.
  struct PaintRequest {
    const std::string& SrcPath;
    const std::string& DstPath;
    const SheetPlans& BySheet;
    const PaintColors& Colors;
    const PaintViewSpec& View;
    const PaintRevealSpec& Reveal;
    const std::optional<std::string>& Password;
    bool ShowLegend;
  };

  // `DstPath` must not exist; its folder must. A Strict package gives
  // WorkbookNotPaintedException (StrictOoxml) and writes nothing; an existing
  // destination gives std::system_error (EEXIST) and stays as it was;
  // unreadable workbooks give workbook errors.
  static PaintOutcome Paint(const PaintRequest& request);
  static Prepared Prepare(const PaintRequest& request);

  // zlib's deflate level for the parts of a copy: worksheets are large and
  // repetitive, so a fast level keeps painting quick at little cost in size.
  static constexpr int CompressionLevel = 1;
};

}  // namespace Ruvex::Excel
