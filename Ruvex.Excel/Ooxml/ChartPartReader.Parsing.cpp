// The chart part parsers of ChartPartReader: classic charts (c:chartSpace)
// and chartex charts (cx:chartSpace) into SheetChart values.
#include <algorithm>
#include <unordered_map>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/ChartNormalForm.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

using Core::Model::ChartDataLabel;
using Core::Model::ChartSeries;
using Core::Model::SheetChart;
using Formats::XmlElement;
using OptText = std::optional<std::string>;
namespace Ns = DrawingNamespaces;

namespace {

// Looks at direct children only and returns the first that matches in both local name and
// namespace. A null parent gives null, so calls can be nested without a check at each step. The
// pointer belongs to the parent's tree and lives no longer than it.
const XmlElement* Child(const XmlElement* e, std::string_view ns, std::string_view local) {
  if (!e) return nullptr;
  for (const auto& node : e->Nodes) {
    if (node.Element && node.Element->LocalName == local && node.Element->NamespaceUri == ns) return node.Element.get();
  }
  return nullptr;
}

// A null parent gives an empty list, so callers can loop over the result of a failed Child lookup.
std::vector<const XmlElement*> Children(const XmlElement* e, std::string_view ns, std::string_view local) {
  std::vector<const XmlElement*> out;
  if (!e) return out;
  for (const XmlElement* c : e->Children(local))
    if (c->NamespaceUri == ns) out.push_back(c);
  return out;
}

// Walks the whole subtree depth first and appends each a:t in document order. Texts inside fields
// are taken as stored, unlike in RichWithFields, which prefers the field type.
void CollectTexts(const XmlElement& e, std::string& out) {
  for (const auto& node : e.Nodes) {
    if (!node.Element) continue;
    if (node.Element->LocalName == "t" && node.Element->NamespaceUri == Ns::A) out += node.Element->Text();
    CollectTexts(*node.Element, out);
  }
}

// Paragraphs of a rich text element, each the concatenated a:t below it.
OptText RichParagraphs(const XmlElement& rich) {
  std::string text;
  bool first = true;
  for (const XmlElement* p : Children(&rich, Ns::A, "p")) {
    // The separator goes before every paragraph but the first, so an empty paragraph between two
    // others keeps its line. Empty ones at either end are trimmed away by Normalize.
    if (!first) text.push_back('\n');
    first = false;
    CollectTexts(*p, text);
  }
  return ChartNormalForm::Normalize(text);
}

// Paragraphs whose runs, fields and breaks are kept: a field shows as its type
// in brackets ("[VALUE]"), as the application fills it in.
OptText RichWithFields(const XmlElement* rich) {
  if (!rich) return std::nullopt;
  std::string text;
  bool first = true;
  for (const XmlElement* p : Children(rich, Ns::A, "p")) {
    if (!first) text.push_back('\n');
    first = false;
    // Only direct children of the paragraph count here; other elements, such as paragraph
    // properties, add nothing.
    for (const XmlElement* child : p->ChildElements()) {
      const XmlElement* t = Child(child, Ns::A, "t");
      if (child->LocalName == "r") {
        if (t) text += t->Text();
      } else if (child->LocalName == "fld") {
        const std::string* type = child->Attr("type");
        // A field of type "VALUE" gives "[VALUE]" even if it also stores a text. The stored text
        // is used only when the type is missing or empty.
        if (type && !type->empty()) {
          text += "[" + *type + "]";
        } else if (t) {
          text += t->Text();
        }
      } else if (child->LocalName == "br") {
        text.push_back('\n');
      }
    }
  }
  return ChartNormalForm::Normalize(text);
}

// Takes the title element, not its c:tx. A formula wins over rich text, and the cached strings
// beside the formula are not read. A title without c:tx gives none.
OptText TitleText(const XmlElement* title) {
  const XmlElement* tx = Child(title, Ns::C, "tx");
  if (!tx) return std::nullopt;
  if (const XmlElement* f = Child(Child(tx, Ns::C, "strRef"), Ns::C, "f")) return ChartNormalForm::Formula(*f);
  if (const XmlElement* rich = Child(tx, Ns::C, "rich")) return RichParagraphs(*rich);
  return std::nullopt;
}

// Takes the c:tx element itself, unlike TitleText. The order is formula first, then the literal
// c:v, whose escapes are decoded before the text is normalized.
OptText SeriesName(const XmlElement* tx) {
  if (!tx) return std::nullopt;
  if (const XmlElement* f = Child(Child(tx, Ns::C, "strRef"), Ns::C, "f")) return ChartNormalForm::Formula(*f);
  if (const XmlElement* v = Child(tx, Ns::C, "v"))
    return ChartNormalForm::Normalize(OoxmlParts::DecodeEscapes(v->Text()));
  return std::nullopt;
}

// The fallback stands only for a missing attribute. One that is present but does not parse throws,
// so a bad index is not mistaken for the default.
int IntegerAttribute(const XmlElement& e, std::string_view name, int absent) {
  const std::string* value = e.Attr(name);
  if (!value) return absent;
  const auto parsed = Core::Common::ParseInt32(*value);
  if (!parsed)
    throw Core::Common::FormatException("Chart attribute " + std::string(name) + " is not an integer: " + *value);
  return *parsed;
}

// Builds the list from the points in idx order. Gaps are not filled: points 0 and 2 with values 1
// and 3 give "{1,3}". A point without idx counts as 0, and a list without points gives none rather
// than "{}".
OptText LiteralList(const XmlElement& list, bool numeric) {
  std::vector<std::pair<int, const XmlElement*>> points;
  for (const XmlElement* pt : Children(&list, Ns::C, "pt")) points.emplace_back(IntegerAttribute(*pt, "idx", 0), pt);
  if (points.empty()) return std::nullopt;
  // The sort is stable, so points with the same idx stay in document order.
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = "{";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) text.push_back(',');
    const XmlElement* v = Child(points[i].second, Ns::C, "v");
    const std::string item = v ? v->Text() : std::string();
    // Items are judged one by one: in a numeric list "1.50" becomes 1.5, while a text that is no
    // number is quoted and kept. In a string list a point without c:v becomes an empty quoted
    // text.
    const std::optional<double> number = numeric ? NumericText::Parse(item) : std::nullopt;
    text += number ? ChartNormalForm::FormatNumber(*number) : ChartNormalForm::QuoteLiteral(item);
  }
  text.push_back('}');
  return text;
}

// Returns the first usable source among the children. A reference without c:f is passed over and
// the search goes on, but a literal list ends it, even one without points.
OptText DataSource(const XmlElement* source) {
  if (!source) return std::nullopt;
  for (const XmlElement* child : source->ChildElements()) {
    const std::string& local = child->LocalName;
    if (local == "numRef" || local == "strRef" || local == "multiLvlStrRef") {
      if (const XmlElement* f = Child(child, Ns::C, "f")) return "=" + OoxmlParts::TextValue(*f, false);
    } else if (local == "numLit") {
      return LiteralList(*child, true);
    } else if (local == "strLit") {
      return LiteralList(*child, false);
    }
  }
  return std::nullopt;
}

// Collects the labels that carry a text or formula of their own, ordered by point.
std::vector<ChartDataLabel> DataLabels(const XmlElement* labels) {
  std::vector<ChartDataLabel> out;
  for (const XmlElement* label : Children(labels, Ns::C, "dLbl")) {
    const XmlElement* idx = Child(label, Ns::C, "idx");
    const std::string* val = idx ? idx->Attr("val") : nullptr;
    const auto point = val ? Core::Common::ParseInt32(*val) : std::nullopt;
    const XmlElement* tx = Child(label, Ns::C, "tx");
    // A label without an integer idx or without c:tx is skipped rather than reported, unlike a bad
    // idx of a literal point or a series.
    if (!point || !tx) continue;
    OptText content;
    if (const XmlElement* f = Child(Child(tx, Ns::C, "strRef"), Ns::C, "f")) {
      content = "=" + OoxmlParts::TextValue(*f, false);
    } else {
      content = RichWithFields(Child(tx, Ns::C, "rich"));
    }
    // A label that only shows its cell range says nothing of its own.
    if (!content || *content == "[CELLRANGE]") continue;
    out.push_back({*point, std::move(content)});
  }
  // Stable, so several labels for one point stay in document order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Point < b.Point; });
  return out;
}

// Finds the cell range that labels are taken from, which sits in the series' extension list under
// the c15 namespace. The first formula that is not blank wins.
OptText LabelRange(const XmlElement& series) {
  for (const XmlElement* ext : Children(Child(&series, Ns::C, "extLst"), Ns::C, "ext")) {
    for (const XmlElement* range : Children(ext, Ns::C15, "datalabelsRange")) {
      for (const XmlElement* f : Children(range, Ns::C15, "f")) {
        // The trimmed view points into this string, so it has to stay alive until the result is
        // built.
        const std::string value = f->Text();
        const std::string_view trimmed = Core::Text::Trim(value);
        if (!trimmed.empty()) return "=" + std::string(trimmed);
      }
    }
  }
  return std::nullopt;
}

// Fills one series from its c:ser element. Parts that are missing stay empty; only an idx that is
// no integer, of the series or of a literal point, makes it throw.
ChartSeries ReadSeries(const XmlElement& ser) {
  ChartSeries s;
  s.Name = SeriesName(Child(&ser, Ns::C, "tx"));
  const XmlElement* values = Child(&ser, Ns::C, "val");
  // Scatter and bubble charts use yVal and xVal in place of val and cat. The choice goes by
  // presence: a c:val that yields no source still keeps yVal from being read.
  s.Values = DataSource(values ? values : Child(&ser, Ns::C, "yVal"));
  const XmlElement* categories = Child(&ser, Ns::C, "cat");
  s.Categories = DataSource(categories ? categories : Child(&ser, Ns::C, "xVal"));
  s.Labels = DataLabels(Child(&ser, Ns::C, "dLbls"));
  s.LabelRange = LabelRange(ser);
  // Without an idx value the number keeps its initial state, so a missing index can't be taken for
  // index 0.
  if (const XmlElement* idx = Child(&ser, Ns::C, "idx"); idx && idx->Attr("val"))
    s.Number = IntegerAttribute(*idx, "val", 0);
  return s;
}

// Chartex texts and references.
class ChartExReader {
 public:
  // Indexes the cx:data blocks by id, since series refer to them by number instead of holding
  // their data. The map points into the chartSpace tree and the name table is held by reference,
  // so both must outlive the reader.
  ChartExReader(const XmlElement& chartSpace, const ChartExNameTable& names) : names_(names) {
    for (const XmlElement* data : Children(Child(&chartSpace, Ns::Cx, "chartData"), Ns::Cx, "data")) {
      if (const std::string* id = data->Attr("id")) data_.emplace(*id, data);  // the first of an id counts
    }
  }

  // Turns a cx:f into a reference. A text found in the name table is replaced by its entry, which
  // ChartExNames has already given its "=": with "_xlchart.v1.0" mapped to "=Sheet1!$A$1", that
  // name gives "=Sheet1!$A$1". Other text just gets "=" in front, and blank text gives none.
  OptText Resolve(const XmlElement* f) const {
    if (!f) return std::nullopt;
    const std::string value = f->Text();
    const std::string_view trimmed = Core::Text::Trim(value);
    if (trimmed.empty()) return std::nullopt;
    const auto found = names_.find(std::string(trimmed));
    if (found != names_.end()) return found->second;
    return "=" + std::string(trimmed);
  }

  // Within txData the formula wins over the cached cx:v. Once txData is present, rich text is not
  // considered, even if txData yields nothing.
  OptText Text(const XmlElement* tx) const {
    if (!tx) return std::nullopt;
    if (const XmlElement* data = Child(tx, Ns::Cx, "txData")) {
      if (OptText formula = Resolve(Child(data, Ns::Cx, "f"))) return formula;
      const XmlElement* v = Child(data, Ns::Cx, "v");
      return v ? ChartNormalForm::Normalize(OoxmlParts::DecodeEscapes(v->Text())) : std::nullopt;
    }
    if (const XmlElement* rich = Child(tx, Ns::Cx, "rich")) return RichParagraphs(*rich);
    return std::nullopt;
  }

  ChartSeries Series(const XmlElement& series) const {
    ChartSeries s;
    s.Name = Text(Child(&series, Ns::Cx, "tx"));
    const XmlElement* dataId = Child(&series, Ns::Cx, "dataId");
    const std::string* id = dataId ? dataId->Attr("val") : nullptr;
    // A series without dataId, or with an id that no data block has, returns with its name alone.
    const auto found = id ? data_.find(*id) : data_.end();
    if (found == data_.end()) return s;
    const XmlElement* values = nullptr;
    const XmlElement* categories = nullptr;
    for (const XmlElement* dim : found->second->ChildElements()) {
      const std::string* type = dim->Attr("type");
      // A dimension without a type counts as values, not as categories.
      const bool isCategory = type && *type == "cat";
      // Values come from the first cx:numDim that is not of type "cat". Categories come from the
      // first dimension of type "cat", whether it holds strings or numbers.
      if (!values && !isCategory && dim->LocalName == "numDim" && dim->NamespaceUri == Ns::Cx) values = dim;
      if (!categories && isCategory) categories = dim;
    }
    // Either pointer may still be null here; Child and Resolve pass that on as none.
    s.Values = Resolve(Child(values, Ns::Cx, "f"));
    s.Categories = Resolve(Child(categories, Ns::Cx, "f"));
    return s;
  }

 private:
  const ChartExNameTable& names_;
  std::unordered_map<std::string, const XmlElement*> data_;
};

}  // namespace

// Throws when c:chart is missing, while a missing plot area just leaves axis titles and series
// empty.
SheetChart ChartPartReader::ParseChartSpace(const XmlElement& root, int anchorRow, int anchorColumn, OptText name,
                                            std::vector<Core::Model::SheetObject> shapes) {
  const XmlElement* chart = Child(&root, Ns::C, "chart");
  if (!chart) throw Formats::InvalidDataException("c:chart がありません。");
  const XmlElement* plotArea = Child(chart, Ns::C, "plotArea");
  std::vector<std::string> axisTitles;
  for (const XmlElement* axis : AxisElements(plotArea)) {
    // Axes without a title leave no gap, so a position in axisTitles is not the number of the
    // axis.
    if (OptText t = TitleText(Child(axis, Ns::C, "title"))) axisTitles.push_back(std::move(*t));
  }
  std::vector<ChartSeries> series;
  for (const XmlElement* ser : SeriesInOrder(plotArea)) series.push_back(ReadSeries(*ser));
  return SheetChart(anchorRow, anchorColumn, std::move(name), TitleText(Child(chart, Ns::C, "title")),
                    std::move(axisTitles), std::move(series), std::move(shapes));
}

SheetChart ChartPartReader::ParseChartEx(const XmlElement& root, int anchorRow, int anchorColumn, OptText name,
                                         std::vector<Core::Model::SheetObject> shapes, const ChartExNameTable& names) {
  // The root is checked by name and namespace before anything is read from it.
  if (root.LocalName != "chartSpace" || root.NamespaceUri != Ns::Cx)
    throw Formats::InvalidDataException("cx:chartSpace がありません。");
  const XmlElement* chart = Child(&root, Ns::Cx, "chart");
  if (!chart) throw Formats::InvalidDataException("cx:chart がありません。");
  // Built from the root, because cx:chartData is a sibling of cx:chart and not below it.
  const ChartExReader reader(root, names);
  const XmlElement* plotArea = Child(chart, Ns::Cx, "plotArea");
  std::vector<std::string> axisTitles;
  for (const XmlElement* axis : Children(plotArea, Ns::Cx, "axis")) {
    if (OptText t = reader.Text(Child(Child(axis, Ns::Cx, "title"), Ns::Cx, "tx"))) axisTitles.push_back(std::move(*t));
  }
  std::vector<ChartSeries> series;
  // Chartex series stay in document order; unlike classic ones they are not sorted by an index.
  for (const XmlElement* s : ChartExSeries(plotArea)) series.push_back(reader.Series(*s));
  return SheetChart(anchorRow, anchorColumn, std::move(name),
                    reader.Text(Child(Child(chart, Ns::Cx, "title"), Ns::Cx, "tx")), std::move(axisTitles),
                    std::move(series), std::move(shapes));
}

}  // namespace Ruvex::Excel
