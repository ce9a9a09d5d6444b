/*
 * Turns a sheet's Escher data into its drawing objects and, on request, the anchors of its charts.
 * The shape tree and the OBJ records are separate sequences, so ObjectWalk pairs them by position:
 * each shape with client data takes the next entry in tree order, even if it gives no object. For
 * each object the kind and geometry come from the shape type, the text from the caller's lookup,
 * and an embedded package in the shape's properties may then override them. Damage in such a
 * package is reported and passed over, while a broken anchor ends the whole parse.
 */
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Ooxml/DiagramDataText.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;
using Escher::EscherPropertyTable;
using Escher::EscherRecord;
using Formats::LoadU16;
namespace RecordType = Escher::RecordType;

namespace {

// OBJ object types that give no drawing object of their own.
bool GivesNoObject(int objectType) {
  switch (objectType) {
    case 0:   // group
    case 5:   // chart
    case 25:  // comment
    case 7:   // button
      return true;
    default:
      // A shape with no OBJ entry left comes in as -1 and lands here, so it still gives an object.
      return objectType >= 10 && objectType <= 20;  // form controls
  }
}

struct Cell {
  int Row = 0;
  int Column = 0;
};

// Column and row are the 16-bit values at offsets 2 and 6, hence the eight bytes needed. No anchor
// gives none, so that the caller can fall back on the group's; a short one throws.
std::optional<Cell> AnchorOf(const EscherRecord& shape) {
  const EscherRecord* anchor = shape.FirstChild(RecordType::ClientAnchor);
  if (!anchor) return std::nullopt;
  if (anchor->Data.size() < 8) throw Escher::EscherFormatException("a client anchor is too short");
  return Cell{LoadU16(anchor->Data, 6), LoadU16(anchor->Data, 2)};
}

// Holds pointers to the shape's children, so the tables last no longer than the tree.
XlsObjectParser::Tables TablesOf(const EscherRecord& shape) {
  XlsObjectParser::Tables tables;
  for (const EscherRecord& c : shape.Children) {
    if (c.Type == RecordType::Fopt || c.Type == RecordType::TertiaryFopt) tables.push_back(&c);
  }
  return tables;
}

// Reports how many line feeds it cut in front, because strike ranges count from the untrimmed
// text: "\n\nab\n" gives "ab" and 2. Text of line feeds alone gives an empty string and 0.
std::string TrimLineFeeds(const std::string& text, int& leading) {
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) {
    leading = 0;
    return {};
  }
  leading = static_cast<int>(first);
  return text.substr(first, text.find_last_not_of('\n') + 1 - first);
}

// Walks the tree with a cursor into the OBJ entries. It keeps references to the order and the text
// lookup, which must outlive it, and one instance must see all top records of a sheet or the
// cursor starts over.
class ObjectWalk {
 public:
  ObjectWalk(const std::vector<XlsSheetDrawing::ObjEntry>& order, const XlsObjectParser::TextOf& textOf,
             std::vector<XlsObjectParser::ChartAnchor>* anchors)
      : order_(order), textOf_(textOf), anchors_(anchors) {}

  void Walk(const EscherRecord& record, std::optional<Cell> inherited) {
    if (!record.IsContainer()) return;
    if (record.Type == RecordType::SpgrContainer) {
      std::optional<Cell> anchor = inherited;
      for (const EscherRecord& child : record.Children) {
        // The shape that stands for the group itself gives no object, but it must still use up its
        // OBJ entry, or all later shapes would be paired with the wrong one.
        if (child.Type == RecordType::SpContainer && child.FirstChild(RecordType::Fspgr)) {
          // An anchor handed down from an outer group wins over that of a nested one. Children met
          // before this shape don't get its anchor.
          if (!anchor) anchor = AnchorOf(child);
          (void)ConsumeClientData(child);
          continue;
        }
        Walk(child, anchor);
      }
    } else if (record.Type == RecordType::SpContainer) {
      VisitShape(record, inherited);
    } else {
      for (const EscherRecord& child : record.Children) Walk(child, inherited);
    }
  }

  std::vector<XlsObjectParser::ParsedObject> Objects;

 private:
  // The cursor moves even past the end, which is how VisitShape tells the placeholder pair from a
  // real entry.
  std::optional<XlsSheetDrawing::ObjEntry> ConsumeClientData(const EscherRecord& shape) {
    if (!shape.FirstChild(RecordType::ClientData)) return std::nullopt;
    const std::size_t at = cursor_++;
    if (at < order_.size()) return order_[at];
    return XlsSheetDrawing::ObjEntry{0xFFFF, 0xFFFF};
  }

  void VisitShape(const EscherRecord& shape, std::optional<Cell> inherited) {
    const std::optional<XlsSheetDrawing::ObjEntry> entry = ConsumeClientData(shape);
    if (!entry) return;
    // With three entries, the third shape leaves the cursor at 3, still within the list; a fourth
    // leaves it at 4 and gets type and id -1.
    const bool pastEnd = cursor_ > order_.size();
    const int type = pastEnd ? -1 : entry->first;
    const int id = pastEnd ? -1 : entry->second;
    // The shape's own anchor comes first, then the group's, then row 0 and column 0.
    const Cell cell = AnchorOf(shape).value_or(inherited.value_or(Cell{}));
    const XlsObjectParser::Tables tables = TablesOf(shape);
    // Has to come before the next check, which drops charts as objects.
    if (type == 5 && anchors_) anchors_->push_back({cell.Row, cell.Column, XlsObjectParser::ShapeName(tables)});
    if (GivesNoObject(type)) return;

    const EscherRecord* fsp = shape.FirstChild(RecordType::Fsp);
    // Without a shape record the type counts as 0, which Classify maps to "custom".
    auto [kind, geometry] = XlsObjectParser::Classify(fsp ? fsp->Instance() : 0);
    std::optional<std::string> shapeGeometry = std::move(geometry);
    std::string text;
    std::optional<std::string> strikes;
    if (textOf_) {
      if (std::optional<XlsObjectParser::ObjectText> found = textOf_(id)) {
        int leading = 0;
        text = TrimLineFeeds(found->first, leading);
        // Measured in UTF-16 units rather than UTF-8 bytes, as the length handed to Normalize with
        // the ranges.
        const int length = static_cast<int>(Core::Text::Utf16Length(text));
        std::vector<Core::Model::StrikeRanges::Range> ranges;
        if (found->second) ranges = Core::Model::StrikeRanges::Parse(*found->second);
        // Moves ranges to the trimmed text: with 2 line feeds cut, {2, 5} becomes {0, 3}. A range
        // that began in the cut part gets a negative start before Normalize sees it.
        for (auto& r : ranges) r = {r.first - leading, r.second - leading};
        strikes = Core::Model::StrikeRanges::Normalize(ranges, length);
      }
    }
    const std::optional<std::string> name = XlsObjectParser::ShapeName(tables);
    if (std::optional<XlsObjectParser::MetroInfo> metro = XlsObjectParser::InspectMetroBlob(tables, blobBudget_)) {
      if (metro->IsSmartArt) {
        kind = SheetObjectKind::SmartArt;
        shapeGeometry = "smartArt";
        // A diagram replaces text and strikes even when it has none, so text found through the
        // lookup doesn't survive here.
        text = metro->DiagramText.value_or(std::string());
        strikes = metro->DiagramStrikes;
      } else if (kind != SheetObjectKind::Picture && metro->Geometry) {
        // A picture keeps its geometry whatever the package says.
        shapeGeometry = metro->Geometry;
      }
    }
    // Wide enough for all 32-bit ids besides -1, which stands for a shape record that is absent or
    // too short.
    long long shapeId = -1;
    if (fsp && fsp->Data.size() >= 4) shapeId = Formats::LoadU32(fsp->Data, 0);
    Objects.push_back({SheetObject(kind, cell.Row, cell.Column, std::move(text), std::move(shapeGeometry), 0, 0, name,
                                   std::move(strikes)),
                       shapeId});
  }

  const std::vector<XlsSheetDrawing::ObjEntry>& order_;
  const XlsObjectParser::TextOf& textOf_;
  std::vector<XlsObjectParser::ChartAnchor>* anchors_;
  std::size_t cursor_ = 0;
  // Shared by all shapes of one walk, so that many packages together can't unpack more than one
  // budget's worth.
  std::uint64_t blobBudget_ = XlsObjectParser::BlobBudget;
};

struct Preset {
  int Type;
  const char* Geometry;
};

// Classic shape types and the DrawingML presets they are drawn as.
constexpr Preset kPresets[] = {
    {0, "custom"},
    {1, "rect"},
    {2, "roundRect"},
    {3, "ellipse"},
    {4, "diamond"},
    {5, "triangle"},
    {6, "rtTriangle"},
    {7, "parallelogram"},
    {8, "trapezoid"},
    {9, "hexagon"},
    {10, "octagon"},
    {11, "plus"},
    {12, "star5"},
    {13, "rightArrow"},
    {14, "thickArrow"},
    {15, "homePlate"},
    {16, "cube"},
    {19, "arc"},
    {20, "line"},
    {21, "plaque"},
    {22, "can"},
    {23, "donut"},
    {32, "straightConnector1"},
    {33, "bentConnector2"},
    {34, "bentConnector3"},
    {35, "bentConnector4"},
    {36, "bentConnector5"},
    {37, "curvedConnector2"},
    {38, "curvedConnector3"},
    {39, "curvedConnector4"},
    {40, "curvedConnector5"},
    {55, "chevron"},
    {56, "pentagon"},
    {57, "noSmoking"},
    {58, "star8"},
    {59, "star16"},
    {60, "star32"},
    {61, "wedgeRectCallout"},
    {62, "wedgeRoundRectCallout"},
    {63, "wedgeEllipseCallout"},
    {64, "wave"},
    {65, "foldedCorner"},
    {66, "leftArrow"},
    {67, "downArrow"},
    {68, "upArrow"},
    {69, "leftRightArrow"},
    {70, "upDownArrow"},
    {71, "irregularSeal1"},
    {72, "irregularSeal2"},
    {73, "lightningBolt"},
    {74, "heart"},
    {75, "picture"},
    {76, "quadArrow"},
    {84, "bevel"},
    {85, "leftBracket"},
    {86, "rightBracket"},
    {87, "leftBrace"},
    {88, "rightBrace"},
    {89, "leftUpArrow"},
    {90, "bentUpArrow"},
    {91, "bentArrow"},
    {92, "star24"},
    {93, "stripedRightArrow"},
    {94, "notchedRightArrow"},
    {95, "blockArc"},
    {96, "smileyFace"},
    {97, "verticalScroll"},
    {98, "horizontalScroll"},
    {99, "circularArrow"},
    {101, "uturnArrow"},
    {102, "curvedRightArrow"},
    {103, "curvedLeftArrow"},
    {104, "curvedUpArrow"},
    {105, "curvedDownArrow"},
    {106, "cloudCallout"},
    {183, "sun"},
    {184, "moon"},
    {185, "bracketPair"},
    {186, "bracePair"},
    {187, "star4"},
    {188, "doubleWave"},
    {202, "rect"},  // a text box
};

// Entries of a blob are small documents; more is a damaged or hostile blob.
constexpr std::uint64_t kBlobEntryLimit = 64ull << 20;

// Reads at most the smaller of the entry limit and what is left of the budget. The subtraction
// relies on ReadAll keeping to that limit, as the unsigned budget would wrap otherwise.
std::string ReadEntry(const Formats::ZipArchive& archive, const Formats::ZipEntryInfo& entry, std::uint64_t& budget) {
  std::string bytes = archive.ReadAll(entry, std::min(kBlobEntryLimit, budget));
  budget -= bytes.size();
  return bytes;
}

// Looks through all entries for a diagram first, so a diagram wins even when a shape document
// stands before it in the archive.
std::optional<XlsObjectParser::MetroInfo> ReadMetroBlob(std::string_view blob, std::uint64_t& budget) {
  auto archive = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(blob));
  for (const Formats::ZipEntryInfo& e : archive->Entries()) {
    if (!Core::Text::ContainsIgnoreAsciiCase(e.Name, "diagrams/data") ||
        !Core::Text::EndsWithIgnoreAsciiCase(e.Name, ".xml"))
      continue;
    const auto root = Formats::LoadXmlTree(ReadEntry(*archive, e, budget));
    StruckText text = DiagramDataText::Extract(root.get());
    return XlsObjectParser::MetroInfo{true, std::move(text.Text), std::move(text.Strikes), std::nullopt};
  }
  for (const Formats::ZipEntryInfo& e : archive->Entries()) {
    if (!Core::Text::EndsWithIgnoreAsciiCase(e.Name, "e2odoc.xml") &&
        !Core::Text::EndsWithIgnoreAsciiCase(e.Name, "shapexml.xml"))
      continue;
    const auto root = Formats::LoadXmlTree(ReadEntry(*archive, e, budget));
    if (!root) continue;
    std::optional<std::string> geometry;
    if (const Formats::XmlElement* preset = root->FirstDescendant("prstGeom")) {
      if (const std::string* prst = preset->Attr("prst")) geometry = *prst;
    }
    // A preset name is preferred; custom geometry counts only without one. A document with neither
    // lets the loop try the next entry.
    if (!geometry && root->FirstDescendant("custGeom")) geometry = "custom";
    if (geometry) return XlsObjectParser::MetroInfo{false, std::nullopt, std::nullopt, std::move(geometry)};
  }
  return std::nullopt;
}

}  // namespace

// Type 32 gives a connector with "straightConnector1", 75 a picture and 202 a plain "rect" shape.
// A type not in the table keeps its number in the name: 24 becomes "spt24".
std::pair<SheetObjectKind, std::string> XlsObjectParser::Classify(int shapeType) {
  for (const Preset& p : kPresets) {
    if (p.Type != shapeType) continue;
    SheetObjectKind kind = SheetObjectKind::Shape;
    if (shapeType == 20 || (shapeType >= 32 && shapeType <= 40)) kind = SheetObjectKind::Connector;
    if (shapeType == 75) kind = SheetObjectKind::Picture;
    return {kind, p.Geometry};
  }
  return {SheetObjectKind::Shape, "spt" + std::to_string(shapeType)};
}

// Strips NUL characters at both ends, such as a stored terminator. A name of nothing but NULs
// counts as no name.
std::optional<std::string> XlsObjectParser::ShapeName(const Tables& tables) {
  const std::optional<std::string_view> data = EscherPropertyTable::ComplexData(tables, Escher::PropertyId::ShapeName);
  if (!data) return std::nullopt;
  std::string name = Utf16LeToUtf8(*data);
  const std::size_t first = name.find_first_not_of('\0');
  if (first == std::string::npos) return std::nullopt;
  return name.substr(first, name.find_last_not_of('\0') + 1 - first);
}

// For a single shape: the budget starts full on each call instead of being shared.
std::optional<XlsObjectParser::MetroInfo> XlsObjectParser::InspectMetroBlob(const Tables& tables) {
  std::uint64_t budget = BlobBudget;
  return InspectMetroBlob(tables, budget);
}

// Any failure but lack of memory is reported and gives none, so a damaged package costs a shape
// its refinements and not the whole sheet its objects. What was taken from the budget before the
// failure stays spent.
std::optional<XlsObjectParser::MetroInfo> XlsObjectParser::InspectMetroBlob(const Tables& tables,
                                                                            std::uint64_t& budget) {
  const std::optional<std::string_view> blob = EscherPropertyTable::ComplexData(tables, Escher::PropertyId::MetroBlob);
  if (!blob || blob->size() < 4) return std::nullopt;
  try {
    return ReadMetroBlob(*blob, budget);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ReadMetroBlob");
    return std::nullopt;
  }
}

// Empty data returns before the stream is parsed. Format exceptions from the stream or an anchor
// pass on to the caller.
std::vector<XlsObjectParser::ParsedObject> XlsObjectParser::Parse(
    const std::string& escherData, const std::vector<XlsSheetDrawing::ObjEntry>& objOrder, const TextOf& textOf,
    std::vector<ChartAnchor>* chartAnchors) {
  if (escherData.empty()) return {};
  const Escher::EscherStream stream = Escher::EscherStream::Parse(escherData);
  ObjectWalk walk(objOrder, textOf, chartAnchors);
  for (const EscherRecord& record : stream.Records) walk.Walk(record, std::nullopt);
  // A member is not moved on return by itself; without std::move the list would be copied.
  return std::move(walk.Objects);
}

std::vector<XlsObjectParser::ChartAnchor> XlsObjectParser::ParseChartAnchors(
    const std::string& escherData, const std::vector<XlsSheetDrawing::ObjEntry>& objOrder) {
  // Runs the full walk and drops the objects, since the pairing with OBJ entries needs every shape
  // visited. The empty text lookup makes it skip all text work.
  std::vector<ChartAnchor> anchors;
  (void)Parse(escherData, objOrder, {}, &anchors);
  return anchors;
}

}  // namespace Ruvex::Excel::Xls
