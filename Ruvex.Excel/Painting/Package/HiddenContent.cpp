/*
 * Makes hidden sheets, windows, drawing objects, rows, columns and number formats visible by
 * editing their markup in place. Mostly this means dropping the hiding attribute, since its
 * absence stands for visible; rows and columns are also widened to the minimum sizes of the
 * PaintRevealSpec, because a tiny size hides content as well.
 */
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"

#include "Ruvex.Excel/Painting/Package/HiddenNumberFormat.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Package/PaintNumbers.h"

namespace Ruvex::Excel {

void HiddenContent::RevealWorkbook(XmlDocument& workbook) {
  if (!workbook.Root) return;
  for (XmlElement* sheet : XmlDom::Descendants(*workbook.Root, "sheet")) XmlDom::RemoveAttr(*sheet, "state");
  for (XmlElement* view : XmlDom::Descendants(*workbook.Root, "workbookView")) XmlDom::RemoveAttr(*view, "visibility");
}

void HiddenContent::RevealNumberFormats(XmlDocument& styles) {
  if (!styles.Root) return;
  XmlElement* numFmts = XmlDom::Child(*styles.Root, "numFmts", &PaintNamespaces::SpreadsheetMain);
  if (!numFmts) return;
  for (XmlElement* numFmt : XmlDom::Children(*numFmts, "numFmt", &PaintNamespaces::SpreadsheetMain)) {
    const std::string* code = numFmt->Attr("formatCode");
    if (!code) continue;
    // Codes for which Reveal returns nothing keep their text.
    if (auto revealed = HiddenNumberFormat::Reveal(*code)) XmlDom::SetAttr(*numFmt, "formatCode", *revealed);
  }
}

bool HiddenContent::RevealDrawing(XmlDocument& drawing) {
  if (!drawing.Root) return false;
  bool any = false;
  for (XmlElement* cNvPr : XmlDom::Descendants(*drawing.Root, "cNvPr"))
    any = XmlDom::RemoveAttr(*cNvPr, "hidden") || any;
  return any;
}

void HiddenContent::RevealRow(XmlAttrList& rowAttributes, const PaintRevealSpec& spec) {
  RemoveAttr(rowAttributes, "hidden");
  RemoveAttr(rowAttributes, "collapsed");
  auto height = PaintNumbers::ParseDouble(FindValue(rowAttributes, "ht"));
  // With a minimum of 12, a height of 3 becomes 12 and 20 stays; a row without a height is left to
  // the default.
  if (height && *height < spec.MinRowHeightPoints) {
    SetAttr(rowAttributes, "ht", PaintNumbers::Format(spec.MinRowHeightPoints));
    SetAttr(rowAttributes, "customHeight", "1");
  }
}

XmlElement& HiddenContent::RevealCols(XmlElement& cols, const PaintRevealSpec& spec,
                                      const std::optional<std::string>& defaultColumnWidth) {
  for (XmlElement* col : XmlDom::Children(cols, "col", &PaintNamespaces::SpreadsheetMain)) {
    const std::string* hiddenText = col->Attr("hidden");
    // Has to be read before the attribute is removed, as the width decision below depends on it.
    bool hidden = hiddenText && (*hiddenText == "1" || *hiddenText == "true");
    XmlDom::RemoveAttr(*col, "hidden");
    XmlDom::RemoveAttr(*col, "collapsed");
    auto width = PaintNumbers::ParseDouble(col->Attr("width"));
    // A hidden column of width 0 has no size worth keeping and takes the default width, as does
    // one without a width. A visible column of width 0 is raised to the minimum instead, and a
    // hidden one of sufficient width keeps it.
    if (width && (!hidden || *width != 0)) {
      if (*width < spec.MinColumnWidthChars) {
        XmlDom::SetAttr(*col, "width", PaintNumbers::Format(spec.MinColumnWidthChars));
        XmlDom::SetAttr(*col, "customWidth", "1");
      }
    } else {
      XmlDom::SetAttr(*col, "width", defaultColumnWidth ? *defaultColumnWidth : std::string("9.1"));
      XmlDom::RemoveAttr(*col, "customWidth");
    }
  }
  return cols;
}

}  // namespace Ruvex::Excel
