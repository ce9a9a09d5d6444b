#pragma once
// Parses the drawing bytes of a legacy sheet (or of the drawing inside a
// chart) into the sheet's drawing objects, as the package reader gives them:
// kind, anchor cell, text with struck ranges, preset geometry and name. The
// shapes of a group are anchored at the group's top-left cell; comments,
// charts, form controls and groups themselves give no object, charts give a
// chart anchor instead. Client data and OBJ records pair up in order, which
// gives each shape its object type and the id its text box is kept under.
// Office 2007 shapes carry their DrawingML in a zip blob, which decides
// SmartArt and the geometry where the classic shape type cannot.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/SheetObject.h"
#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"

namespace Ruvex::Excel::Xls {

class XlsObjectParser {
 public:
  // Text and strike-range text of a text box.
  using ObjectText = std::pair<std::string, std::optional<std::string>>;
  using TextOf = std::function<std::optional<ObjectText>(int objectId)>;
  using Tables = std::vector<const Escher::EscherRecord*>;

  struct ChartAnchor {
    int Row = 0;
    int Column = 0;
    std::optional<std::string> Name;
    friend bool operator==(const ChartAnchor&, const ChartAnchor&) = default;
  };
  struct ParsedObject {
    Core::Model::SheetObject Object;
    long long ShapeId = -1;  // the shape's id, -1 without one
  };
  // What an Office 2007 shape blob holds.
  struct MetroInfo {
    bool IsSmartArt = false;
    std::optional<std::string> DiagramText;
    std::optional<std::string> DiagramStrikes;
    std::optional<std::string> Geometry;
    friend bool operator==(const MetroInfo&, const MetroInfo&) = default;
  };

  // The objects in drawing order; chart anchors (when given a list) are
  // appended in drawing order too. Drawing bytes that do not read as records
  // raise Escher::EscherFormatException.
  static std::vector<ParsedObject> Parse(const std::string& escherData,
                                         const std::vector<XlsSheetDrawing::ObjEntry>& objOrder, const TextOf& textOf,
                                         std::vector<ChartAnchor>* chartAnchors);
  static std::vector<ChartAnchor> ParseChartAnchors(const std::string& escherData,
                                                    const std::vector<XlsSheetDrawing::ObjEntry>& objOrder);
  // Kind and DrawingML preset name of a classic shape type.
  static std::pair<Core::Model::SheetObjectKind, std::string> Classify(int shapeType);
  static std::optional<std::string> ShapeName(const Tables& tables);
  // Null when the shape has no blob or the blob tells nothing; an unreadable
  // blob is reported ("Excel.Xls.ReadMetroBlob") and tells nothing.
  static std::optional<MetroInfo> InspectMetroBlob(const Tables& tables);
  // The same, inflating no more than `budget` bytes (what it inflates is taken off).
  static std::optional<MetroInfo> InspectMetroBlob(const Tables& tables, std::uint64_t& budget);
  // What the blobs of one drawing may inflate in all: a drawing of many small
  // blobs that each inflate hugely must not take minutes.
  static constexpr std::uint64_t BlobBudget = 256ull << 20;
};

}  // namespace Ruvex::Excel::Xls
