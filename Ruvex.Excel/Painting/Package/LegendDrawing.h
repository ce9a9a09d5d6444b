#pragma once
// Draws the legend of a painted sheet into its DrawingML drawing: one shape
// group anchored 8 points right of and 11 points below the corner of cell A1,
// above every other object, moving with the cells but never resized by them.
// A worksheet that has a drawing gets the group appended to it; one that has
// none gets a new drawing part, wired up by a relationship from the
// worksheet (whose relationships part is created when missing), the
// worksheet's `drawing` element and a content type.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/LegendBox.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"

namespace Ruvex::Excel {

// A drawing part made for the legend of a worksheet that has no drawing.
struct NewLegendDrawing {
  std::string DrawingPart;  // "xl/drawings/drawing<n>.xml"
  std::string RelId;        // relationship id from the worksheet
  std::string Target;       // the drawing's path relative to the worksheet's folder
  PaintLegend Legend;

  friend bool operator==(const NewLegendDrawing&, const NewLegendDrawing&) = default;
};

// The legends of one painted package, planned before any part is written.
struct LegendPlan {
  std::map<std::string, PaintLegend> Existing;  // drawing part the package has -> legend to append
  std::map<std::string, NewLegendDrawing> New;  // worksheet part -> its new drawing
  std::set<std::string> NewRels;                // worksheet relationship parts to create
  std::vector<std::string> NewInOrder;          // keys of New in the order the sheets were planned
};

// Entry names of a package, compared ignoring case.
using EntryNameSet = std::set<std::string, Core::Text::OrdinalIgnoreCaseLess>;

class LegendDrawing {
 public:
  using XmlElement = Formats::XmlElement;

  static constexpr std::string_view DrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";
  static constexpr std::string_view DrawingRelationshipType =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
  // The legend's corner from the corner of A1, in EMU.
  static constexpr long long OffsetX = 101600;
  static constexpr long long OffsetY = 139700;

  // Plans a new drawing part for a worksheet without one: the first free
  // "xl/drawings/drawing<n>.xml", the first free relationship id from
  // "rIdRuvexLegend", and the worksheet's relationships part when missing.
  static void AssignNewLegendDrawing(const Formats::ZipArchive& package, const EntryNameSet& entryNames,
                                     LegendPlan& plan, const std::string& sheetPart, const PaintLegend& legend);
  // A whole drawing part holding only the legend.
  static void WriteLegendDrawing(Formats::XmlOutput& output, const PaintLegend& legend, const PaintColors& colors);
  // Appends the legend group as the drawing's last object. A document without
  // a root fails with InvalidDataException.
  static void AppendLegend(XmlDocument& drawing, const PaintLegend& legend, const PaintColors& colors);
  // The shape of one box, its position offset by the legend's corner.
  static std::unique_ptr<XmlElement> LegendShape(const LegendBox& box, int id, long long offsetX, long long offsetY);

  // Copies a worksheet's relationships part with the legend's relationship
  // added. A part without a root fails with InvalidDataException.
  static void AddLegendRelationship(std::string_view relationships, Formats::XmlOutput& output,
                                    const NewLegendDrawing& drawing);
  // The same, streamed, for parts of more than StreamedRelationshipsBytes: a
  // sheet of a million hyperlinks has as many relationships, which a document
  // of the whole part would hold at once. Blanks between the relationships
  // stay as they were; a document leaves them out.
  static constexpr std::uint64_t StreamedRelationshipsBytes = 4u << 20;
  static void AddLegendRelationship(Formats::ByteSource& relationships, Formats::XmlOutput& output,
                                    const NewLegendDrawing& drawing);
  // A new worksheet relationships part holding only the legend's relationship.
  static void WriteLegendRels(Formats::XmlOutput& output, const NewLegendDrawing& drawing);
  static std::unique_ptr<XmlElement> LegendRelationship(std::string_view ns, const NewLegendDrawing& drawing);

  // Points to EMU, rounded to the nearest integer with ties to even.
  static long long Emu(double points);
};

}  // namespace Ruvex::Excel
