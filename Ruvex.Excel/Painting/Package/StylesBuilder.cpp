/*
 * Completes a styles tree and appends cell formats for marks to it. EnsureMinimal has to run
 * before the constructor if the part may lack cellXfs or fills. GetPaintedStyle and GetDottedStyle
 * look in the format cache, then find or create a fill, and let CreateXfWithFill copy the base
 * format and point it at that fill. Entries are appended and existing ones keep their places, so
 * the indexes already used by cells stay valid, and the count attributes are updated with each
 * append.
 */
#include "Ruvex.Excel/Painting/Package/StylesBuilder.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Planning/ClassPaint.h"

namespace Ruvex::Excel {

namespace {

const std::string& StylesMain() { return PaintNamespaces::SpreadsheetMain; }

// The order in which the schema wants the children of styleSheet; EnsureChildren places a missing
// container by it.
constexpr std::array<std::string_view, 11> kOrder{"numFmts",      "fonts",   "fills",      "borders",
                                                  "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                  "tableStyles",  "colors",  "extLst"};

int OrderOf(std::string_view name) {
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    if (kOrder[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::unique_ptr<XmlElement> El(std::string_view name) { return XmlDom::NewElement(StylesMain(), name); }

std::unique_ptr<XmlElement> WithVal(std::string_view name, std::string_view val) {
  auto e = El(name);
  XmlDom::SetAttr(*e, "val", val);
  return e;
}

std::unique_ptr<XmlElement> NewPatternFill(std::string_view patternType) {
  auto fill = El("fill");
  auto pattern = El("patternFill");
  XmlDom::SetAttr(*pattern, "patternType", patternType);
  XmlDom::Append(*fill, std::move(pattern));
  return fill;
}

std::unique_ptr<XmlElement> NewDefaultXf() {
  auto xf = El("xf");
  for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"}) XmlDom::SetAttr(*xf, a, "0");
  return xf;
}

std::unique_ptr<XmlElement> DefaultFont() {
  auto font = El("font");
  XmlDom::Append(*font, WithVal("sz", "11"));
  XmlDom::Append(*font, WithVal("name", "Calibri"));
  return font;
}

std::unique_ptr<XmlElement> DefaultBorder() {
  auto border = El("border");
  for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) XmlDom::Append(*border, El(side));
  return border;
}

std::size_t CountItems(XmlElement& container, std::string_view item) {
  return XmlDom::Children(container, item, &StylesMain()).size();
}

// Makes sure the container exists, holds at least one item and states the right count. The
// defaults go in only when there is no item at all; the count is rewritten in either case, so a
// wrong one in the source is replaced.
void EnsureChildren(XmlElement& root, std::string_view container, std::string_view item,
                    const std::vector<std::unique_ptr<XmlElement> (*)()>& defaults) {
  XmlElement* c = XmlDom::Child(root, container, &StylesMain());
  if (!c) {
    int order = OrderOf(container);
    std::size_t at = root.Nodes.size();
    // The new container goes before the first element that ranks after it: borders (3) lands ahead
    // of cellXfs (5). Unknown elements rank -1 and are stepped over, and with no later element the
    // container goes to the end.
    for (std::size_t i = 0; i < root.Nodes.size(); ++i) {
      const XmlElement* e = root.Nodes[i].Element.get();
      if (e && e->NamespaceUri == StylesMain() && OrderOf(e->LocalName) > order) {
        at = i;
        break;
      }
    }
    c = &XmlDom::Insert(root, at, El(container));
  }
  if (CountItems(*c, item) == 0) {
    for (auto make : defaults) XmlDom::Append(*c, make());
  }
  XmlDom::SetAttr(*c, "count", std::to_string(CountItems(*c, item)));
}

// The whole text must be a number that fits an int: "12" gives 12, while "12a", an empty text and
// null give 0.
int ParseIntOr0(const std::string* text) {
  if (!text) return 0;
  int value = 0;
  const char* b = text->data();
  const char* e = b + text->size();
  auto [p, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && p == e ? value : 0;
}

std::string ExpandedName(const XmlElement& e) {
  return e.NamespaceUri.empty() ? e.LocalName : "{" + e.NamespaceUri + "}" + e.LocalName;
}

}  // namespace

XmlDocument StylesBuilder::NewStylesDocument() {
  XmlDocument doc;
  doc.Declaration.Version = "1.0";
  doc.Declaration.Standalone = 1;
  doc.Root = El("styleSheet");
  return doc;
}

void StylesBuilder::EnsureMinimal(XmlDocument& stylesDoc) {
  if (!stylesDoc.Root) stylesDoc.Root = El("styleSheet");
  XmlElement& root = *stylesDoc.Root;
  if (root.LocalName != "styleSheet" || root.NamespaceUri != StylesMain()) {
    throw Formats::MalformedDataException("styles.xml のルートが styleSheet ではありません: " + ExpandedName(root));
  }
  EnsureChildren(root, "fonts", "font", {&DefaultFont});
  EnsureChildren(root, "fills", "fill",
                 {+[] { return NewPatternFill("none"); }, +[] { return NewPatternFill("gray125"); }});
  EnsureChildren(root, "borders", "border", {&DefaultBorder});
  // The base formats are added only when both lists are missing. A part that has cellXfs without
  // cellStyleXfs keeps that shape.
  if (!XmlDom::Child(root, "cellXfs", &StylesMain()) && !XmlDom::Child(root, "cellStyleXfs", &StylesMain())) {
    EnsureChildren(root, "cellStyleXfs", "xf", {&NewDefaultXf});
  }
  EnsureChildren(root, "cellXfs", "xf", {&NewDefaultXf});
}

StylesBuilder::StylesBuilder(XmlDocument& stylesDoc) {
  if (!stylesDoc.Root) throw std::runtime_error("styles.xml が空です。");
  XmlElement& root = *stylesDoc.Root;
  // The builder keeps raw pointers into the tree, so the document must outlive it and these
  // containers must not be removed meanwhile. Missing fonts are tolerated: fonts_ is then null and
  // a mark's red font is left out.
  cellXfs_ = XmlDom::Child(root, "cellXfs", &StylesMain());
  if (!cellXfs_) throw std::runtime_error("styles.xml に cellXfs がありません。");
  fills_ = XmlDom::Child(root, "fills", &StylesMain());
  if (!fills_) throw std::runtime_error("styles.xml に fills がありません。");
  fonts_ = XmlDom::Child(root, "fonts", &StylesMain());
  // Elements are held by pointer in their parent's node list, so these addresses stay valid while
  // further formats are appended.
  xfs_ = XmlDom::Children(*cellXfs_, "xf", &StylesMain());
  nextXf_ = static_cast<int>(xfs_.size());
  nextFill_ = static_cast<int>(CountItems(*fills_, "fill"));
}

// The format cache is keyed by the whole paint text and the fill cache by the colour alone. A
// colour with and without "|R" on the same base format therefore yields two formats that share one
// fill.
int StylesBuilder::GetPaintedStyle(int index, const std::string& paint) {
  auto key = std::make_pair(paint, index);
  if (auto it = formats_.find(key); it != formats_.end()) return it->second;
  auto [color, redFont] = ClassPaint::Parse(paint);
  auto f = fillCache_.find(color);
  int fill = f != fillCache_.end() ? f->second : CreateFill(color);
  int xf = CreateXfWithFill(index, fill, redFont);
  formats_.emplace(std::move(key), xf);
  return xf;
}

int StylesBuilder::GetDottedStyle(int index, const std::string* paint) {
  std::string color;
  bool redFont = false;
  if (paint) std::tie(color, redFont) = ClassPaint::Parse(*paint);
  auto key = std::make_pair("dot:" + (paint ? *paint : std::string()), index);
  if (auto it = formats_.find(key); it != formats_.end()) return it->second;
  // The prefix keeps dotted fills apart from solid ones of the same colour, which live in the same
  // cache.
  std::string fillKey = "dot:" + color;
  auto f = fillCache_.find(fillKey);
  int fill = f != fillCache_.end() ? f->second : CreateDottedFill(fillKey, paint ? &color : nullptr);
  int xf = CreateXfWithFill(index, fill, redFont);
  formats_.emplace(std::move(key), xf);
  return xf;
}

// Spreadsheet applications treat fills 0 and 1 as none and gray125 whatever the file says there,
// so a mark's fill must not land on either. With no fills yet both are added, and the first mark
// gets index 2.
void StylesBuilder::EnsureReservedFillSlots() {
  if (nextFill_ == 0) AppendFill(NewPatternFill("none"));
  if (nextFill_ == 1) AppendFill(NewPatternFill("gray125"));
}

int StylesBuilder::AppendFill(std::unique_ptr<XmlElement> fill) {
  XmlDom::Append(*fills_, std::move(fill));
  int index = nextFill_++;
  XmlDom::SetAttr(*fills_, "count", std::to_string(nextFill_));
  return index;
}

int StylesBuilder::CreateFill(const std::string& color) {
  EnsureReservedFillSlots();
  auto fill = El("fill");
  auto pattern = El("patternFill");
  XmlDom::SetAttr(*pattern, "patternType", "solid");
  auto fg = El("fgColor");
  // In a solid pattern the foreground colour is the one that fills the cell.
  XmlDom::SetAttr(*fg, "rgb", color);
  XmlDom::Append(*pattern, std::move(fg));
  XmlDom::Append(*fill, std::move(pattern));
  int index = AppendFill(std::move(fill));
  fillCache_[color] = index;
  return index;
}

int StylesBuilder::CreateDottedFill(const std::string& key, const std::string* color) {
  EnsureReservedFillSlots();
  auto fill = El("fill");
  auto pattern = El("patternFill");
  XmlDom::SetAttr(*pattern, "patternType", "gray125");
  auto fg = El("fgColor");
  // Here the foreground colours the dots and the background, if a colour is given, the area behind
  // them; this is the reverse of a solid fill's use.
  XmlDom::SetAttr(*fg, "rgb", "FF000000");
  XmlDom::Append(*pattern, std::move(fg));
  if (color) {
    auto bg = El("bgColor");
    XmlDom::SetAttr(*bg, "rgb", *color);
    XmlDom::Append(*pattern, std::move(bg));
  }
  XmlDom::Append(*fill, std::move(pattern));
  int index = AppendFill(std::move(fill));
  fillCache_[key] = index;
  return index;
}

// Copies the base format so that number format, borders and alignment survive, then changes the
// fill and perhaps the font. An index outside the list falls back to format 0, and an empty list
// to a default format. The new format joins xfs_, which keeps the list in step with the indexes
// handed out.
int StylesBuilder::CreateXfWithFill(int index, int fill, bool redFont) {
  std::unique_ptr<XmlElement> xf;
  if (xfs_.empty()) {
    xf = NewDefaultXf();
  } else {
    const XmlElement* base =
        index >= 0 && index < static_cast<int>(xfs_.size()) ? xfs_[static_cast<std::size_t>(index)] : xfs_[0];
    xf = XmlDom::Copy(*base);
  }
  XmlDom::SetAttr(*xf, "fillId", std::to_string(fill));
  // Without the apply flag a reader may take the fill from the cell style instead of from this
  // format.
  XmlDom::SetAttr(*xf, "applyFill", "1");
  if (redFont && fonts_) {
    XmlDom::SetAttr(*xf, "fontId", std::to_string(RedFont(ParseIntOr0(xf->Attr("fontId")))));
    XmlDom::SetAttr(*xf, "applyFont", "1");
  }
  XmlElement& added = XmlDom::Append(*cellXfs_, std::move(xf));
  xfs_.push_back(&added);
  int taken = nextXf_++;
  XmlDom::SetAttr(*cellXfs_, "count", std::to_string(nextXf_));
  return taken;
}

// Returns the index of a red copy of the given font, made once per font index. An index outside
// the list is clamped to the nearest end: with 3 fonts, index 9 copies font 2.
int StylesBuilder::RedFont(int fontIndex) {
  if (auto it = redFonts_.find(fontIndex); it != redFonts_.end()) return it->second;
  std::vector<XmlElement*> fonts = XmlDom::Children(*fonts_, "font", &StylesMain());
  std::unique_ptr<XmlElement> copy;
  if (fonts.empty()) {
    copy = El("font");
  } else {
    int clamped = fontIndex < 0
                      ? 0
                      : (fontIndex >= static_cast<int>(fonts.size()) ? static_cast<int>(fonts.size()) - 1 : fontIndex);
    copy = XmlDom::Copy(*fonts[static_cast<std::size_t>(clamped)]);
  }
  XmlDom::RemoveChildren(*copy, [](const XmlElement& e) { return e.LocalName == "color"; });
  auto color = El("color");
  XmlDom::SetAttr(*color, "rgb", "FFFF0000");
  // The colour goes right after the size, or failing that right before the name, the usual order
  // of a font's children. A font of sz and name becomes sz, color, name.
  std::size_t at = copy->Nodes.size();
  if (XmlElement* sz = XmlDom::Child(*copy, "sz", nullptr)) {
    at = XmlDom::NodeIndex(*copy, *sz) + 1;
  } else if (XmlElement* name = XmlDom::Child(*copy, "name", nullptr)) {
    at = XmlDom::NodeIndex(*copy, *name);
  }
  XmlDom::Insert(*copy, at, std::move(color));
  int index = static_cast<int>(fonts.size());
  XmlDom::Append(*fonts_, std::move(copy));
  XmlDom::SetAttr(*fonts_, "count", std::to_string(index + 1));
  redFonts_[fontIndex] = index;
  return index;
}

}  // namespace Ruvex::Excel
