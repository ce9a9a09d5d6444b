#pragma once
// Repaints the drawing objects (shapes, connectors, text boxes) of one sheet
// of a painted legacy copy through their Escher property tables: objects
// without a difference are cleaned (no fill, a visible grey outline), changed
// ones take the difference colour and one-side ones the redundant colour, at
// 30 % opacity with an outline of the same colour. Pictures are never
// changed. The texts of shapes on chart sheets and in charts turn black. The whole drawing is read and written back
// through XlsDrawingRecords, so shapes after an embedded chart are painted too.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsRawRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

namespace Ruvex::Excel {

class XlsObjectPainter {
 public:
  using ObjectDiffKind = Core::Comparison::ObjectDiffKind;
  using Differences = std::map<int, ObjectDiffKind, std::less<>>;
  using CommitDrawing = std::function<void(const Xls::XlsDrawingRecords& drawing)>;

  struct Sheet {
    std::vector<Xls::XlsRawRecord>& Records;
    // The sheet's objects as the comparison saw them; the position is the object's index.
    const std::vector<Xls::XlsObjectParser::ParsedObject>& Objects;
    const Differences* Diffs = nullptr;  // none: every object is cleaned
    const PaintColors& Colors;
    const SheetPaintPlan* Plan = nullptr;
    // Writes an edited drawing back; none: straight into Records.
    CommitDrawing Commit = {};
    // Shapes on a chart sheet and in a chart are painted through their
    // legacy properties only (never their Office 2007 blobs) ...
    bool LegacyOnly = false;
    // ... and, given the book's fonts, their texts turn black.
    Xls::XlsStyleTable* Fonts = nullptr;
  };

  // The names of the objects that could not be painted (a name may be none).
  // A drawing that cannot be written back exactly stays as it is and all its
  // objects are listed.
  static std::vector<std::optional<std::string>> CleanAndPaint(const Sheet& sheet);

  // Clears the hidden flag of every hidden shape but comments (whose
  // visibility the comment painter decides); on a worksheet, a shape with an
  // Office 2007 blob is revealed inside its DrawingML instead. The number of
  // shapes that could not be revealed; 1 when the drawing could not be.
  static int Reveal(std::vector<Xls::XlsRawRecord>& records, bool isChartSheet, const CommitDrawing& commit = {});
  // A shape blob whose DrawingML parts show what they hid (HiddenContent::RevealDrawing);
  // none when nothing was hidden. A blob that cannot be read fails.
  static std::optional<std::string> RevealMetroBlob(std::string_view blob);

  // Turns the text of a shape (its TXO and the CONTINUE records of its text
  // and runs) black: every run takes the black font like its own, a text
  // without runs the one like font 0. The text id (lTxid) lives in the
  // shape's properties and stays as it is. A text that cannot be read fails
  // and is left as it was.
  static void TryBlackText(std::vector<Xls::XlsRawRecord>& text, Xls::XlsStyleTable& fonts);
  // The font of the book like `font` in black (palette index 8): the font
  // itself when it is black, else the first black font of the same bold
  // state, height, name, italic, strikeout, script and underline, else a new one.
  static std::uint16_t BlackFontLike(Xls::XlsStyleTable& fonts, std::uint16_t font);

  // The shape's property edits: painted in `argb`, or cleaned.
  static void Paint(Xls::Escher::EscherRecord& shape, const std::string& argb);
  static void Clean(Xls::Escher::EscherRecord& shape);

  // An Office 2007 shape's DrawingML package (its metroBlob) cleaned and, with
  // a kind, painted; none when no part of it was rewritten.
  static std::optional<std::string> TransformMetroBlob(std::string_view blob, std::optional<ObjectDiffKind> kind,
                                                       const PaintColors& colors, bool redFont);

  static constexpr std::uint32_t PaintedOpacity = 19661;  // 0.3 in 16.16 fixed point
};

}  // namespace Ruvex::Excel
