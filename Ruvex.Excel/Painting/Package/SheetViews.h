#pragma once
// Resetting the views of a painted copy: one sheet becomes the active one
// (the first preferred sheet that exists and is visible, else the first
// visible sheet), only its tab is selected, and every sheet view scrolls back
// to its top-left with the cursor on the first cell that is not frozen.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/SheetViewState.h"

namespace Ruvex::Excel {

class SheetViews {
 public:
  // (sheet name, index among the sheets), or none when no sheet is visible.
  static std::optional<std::pair<std::string, int>> ChooseActiveSheet(XmlDocument& workbook,
                                                                      const std::vector<std::string>& preferred);
  // Rewrites the workbook part (reveal, then the active tab); 1 when it was
  // copied unchanged after a failure.
  static int WriteWorkbook(std::string_view input, Formats::XmlOutput& output, std::optional<int> activeTab,
                           bool reveal);
  static void SetActiveTab(XmlDocument& workbook, int index);
  static void ApplySheetViewState(XmlElement& sheetViews, const SheetViewState& state);
  static std::unique_ptr<XmlElement> NewSelectedSheetViews();
  // A positive number truncated, anything else 0.
  static int ParseInt(const std::string* value);
};

}  // namespace Ruvex::Excel
