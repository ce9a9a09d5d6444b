#pragma once
// The styles part of a painted package copy. EnsureMinimal completes a
// missing or partial part to the skeleton spreadsheet applications expect;
// the builder then hands out cell formats for marks: a copy of a cell's own
// format with only the fill replaced (solid in the mark's colour, or the
// 12.5 % gray dots over it for cells of unknown value), and the font made red
// when the mark asks for it. Fills, red fonts and formats are cached, so a
// whole package adds one format per distinct (mark, existing format) pair.
// The builder edits the document in place; the caller saves it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {

class StylesBuilder {
 public:
  // An empty styleSheet under the declaration version 1.0, standalone "yes".
  static XmlDocument NewStylesDocument();
  // Fonts, fills (with the two reserved ones), borders, cell formats, each
  // with its count; std::runtime_error when the root is another element.
  static void EnsureMinimal(XmlDocument& stylesDoc);

  // Binds to a completed document; std::runtime_error without root, cellXfs or fills.
  explicit StylesBuilder(XmlDocument& stylesDoc);
  StylesBuilder(const StylesBuilder&) = delete;
  StylesBuilder& operator=(const StylesBuilder&) = delete;

  // `paint` is an ARGB colour, optionally followed by "|R" for a red font.
  int GetPaintedStyle(int index, const std::string& paint);
  // The dotted pattern over `paint`'s colour, or over nothing for null.
  int GetDottedStyle(int index, const std::string* paint);

 private:
  int CreateFill(const std::string& color);
  int CreateDottedFill(const std::string& key, const std::string* color);
  void EnsureReservedFillSlots();
  int AppendFill(std::unique_ptr<XmlElement> fill);
  int CreateXfWithFill(int index, int fill, bool redFont);
  int RedFont(int fontIndex);

  XmlElement* cellXfs_;
  XmlElement* fills_;
  XmlElement* fonts_;
  std::vector<XmlElement*> xfs_;
  int nextXf_;
  int nextFill_;
  std::map<std::pair<std::string, int>, int> formats_;
  std::map<std::string, int> fillCache_;
  std::map<int, int> redFonts_;
};

}  // namespace Ruvex::Excel
