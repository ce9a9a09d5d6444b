#pragma once
// Reads the charts drawn on a package sheet (classic charts and chartex
// charts) into SheetChart values: title, axis titles, series with their
// sources and data labels, and the shapes drawn on the chart. The frame,
// series and axis walks are shared with the chart painters, so that both see
// the same charts and series in the same order.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"
#include "Ruvex.Excel/Formula/TableRange.h"

namespace Ruvex::Excel {

// Chartex data names ("_xlchart.v1.0") to "=" and their formula, ignoring case.
using ChartExNameTable = std::map<std::string, std::string, Core::Text::OrdinalIgnoreCaseLess>;

// The chartex names of one workbook, read on first need, at most once even
// when several threads ask.
class LazyChartExNames {
 public:
  explicit LazyChartExNames(const Formats::ZipArchive& archive) : archive_(archive) {}
  const ChartExNameTable& Get();

 private:
  const Formats::ZipArchive& archive_;
  std::once_flag once_;
  ChartExNameTable table_;
};

template <class Element>
struct ChartFrame {
  int Index;  // position among the drawing's chart frames
  Element* Anchor;
  Element* Frame;
  std::optional<std::string> ChartPart;  // none when the frame names no existing relationship
};

class ChartPartReader {
 public:
  using XmlElement = Formats::XmlElement;
  using UserShapesReader = std::function<std::vector<Core::Model::SheetObject>(const std::string& userShapesPart)>;
  using ChartExNameProvider = std::function<const ChartExNameTable*()>;
  using BookPathsProvider = std::function<const ExternalBookRefExpander::BookPaths&()>;
  using TablesProvider = std::function<const std::vector<TableRange>&()>;

  // The charts of a worksheet or chart-sheet part in drawing order. A frame
  // whose chart part is missing raises CorruptPackageException::ChartPartMissing.
  static std::vector<Core::Model::SheetChart> Read(const Formats::ZipArchive& archive, const std::string& sheetPart,
                                                   const UserShapesReader& userShapes,
                                                   const ChartExNameProvider& chartExNames);

  static std::vector<ChartFrame<const XmlElement>> ChartFrames(const Formats::ZipArchive& archive,
                                                               const std::string& drawingPart, const XmlElement& root);
  static std::vector<ChartFrame<XmlElement>> ChartFrames(const Formats::ZipArchive& archive,
                                                         const std::string& drawingPart, XmlElement& root);

  // c:ser elements of all chart groups, stably sorted by c:idx (missing last).
  static std::vector<const XmlElement*> SeriesInOrder(const XmlElement* plotArea);
  static std::vector<XmlElement*> SeriesInOrder(XmlElement* plotArea);
  static std::vector<const XmlElement*> AxisElements(const XmlElement* plotArea);
  static std::vector<XmlElement*> AxisElements(XmlElement* plotArea);
  static std::vector<const XmlElement*> ChartExSeries(const XmlElement* plotArea);
  static std::vector<XmlElement*> ChartExSeries(XmlElement* plotArea);

  static ChartExNameTable ChartExNames(const Formats::ZipArchive& archive);

  // References brought into the form formulas are shown in (external books by
  // path, no storage prefixes, short structured references).
  static Core::Model::SheetChart ToDisplayForm(const Core::Model::SheetChart& chart, const BookPathsProvider& bookPaths,
                                               const TablesProvider& tables);

  // A classic chart part's root (c:chartSpace) and a chartex part's root.
  static Core::Model::SheetChart ParseChartSpace(const XmlElement& root, int anchorRow, int anchorColumn,
                                                 std::optional<std::string> name,
                                                 std::vector<Core::Model::SheetObject> shapes);
  static Core::Model::SheetChart ParseChartEx(const XmlElement& root, int anchorRow, int anchorColumn,
                                              std::optional<std::string> name,
                                              std::vector<Core::Model::SheetObject> shapes,
                                              const ChartExNameTable& names);
};

}  // namespace Ruvex::Excel
