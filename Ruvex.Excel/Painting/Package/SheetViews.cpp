/*
 * Chooses the sheet a painted copy opens on and edits the view elements of the workbook and its
 * sheets to match. The position that ChooseActiveSheet returns counts hidden sheets as well, which
 * is how activeTab counts, so it can be handed to WriteWorkbook as it is. The sheet side is
 * separate: ApplySheetViewState edits views that exist, and NewSelectedSheetViews supplies them
 * for a selected sheet that has none. No state is kept between calls.
 */
#include "Ruvex.Excel/Painting/Package/SheetViews.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Package/PaintNumbers.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

namespace Ruvex::Excel {

std::optional<std::pair<std::string, int>> SheetViews::ChooseActiveSheet(XmlDocument& workbook,
                                                                         const std::vector<std::string>& preferred) {
  struct Entry {
    std::string Name;
    bool Visible;
  };
  std::vector<Entry> sheets;
  if (workbook.Root) {
    for (XmlElement* sheet : XmlDom::Descendants(*workbook.Root, "sheet")) {
      const std::string* name = sheet->Attr("name");
      const std::string* state = sheet->Attr("state");
      bool visible = !(state && (*state == "hidden" || *state == "veryHidden"));
      sheets.push_back(Entry{OoxmlParts::DecodeEscapes(name ? *name : ""), visible});
    }
  }
  for (const std::string& wanted : preferred) {
    // The comparison is exact, on decoded names. A preferred sheet that is hidden is passed over
    // for the next preferred one. With A hidden and B visible, asking for A and then B gives B
    // with index 1.
    auto it = std::find_if(sheets.begin(), sheets.end(), [&](const Entry& e) { return e.Name == wanted; });
    if (it != sheets.end() && it->Visible) return std::make_pair(it->Name, static_cast<int>(it - sheets.begin()));
  }
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].Visible) return std::make_pair(sheets[i].Name, static_cast<int>(i));
  }
  return std::nullopt;
}

int SheetViews::WriteWorkbook(std::string_view input, Formats::XmlOutput& output, std::optional<int> activeTab,
                              bool reveal) {
  return XmlRewriter::TransformOrCopy(input, output, [&](XmlDocument& doc) {
    if (reveal) HiddenContent::RevealWorkbook(doc);
    if (activeTab) SetActiveTab(doc, *activeTab);
  });
}

void SheetViews::SetActiveTab(XmlDocument& workbook, int index) {
  if (!workbook.Root) throw std::runtime_error("workbook.xml にルート要素がありません。");
  XmlElement& root = *workbook.Root;
  XmlElement* bookViews = XmlDom::Child(root, "bookViews", &root.NamespaceUri);
  if (!bookViews) {
    auto made = XmlDom::NewElement(root.NamespaceUri, "bookViews");
    // The schema puts bookViews before sheets, so a new one is inserted at that place and appended
    // only if there is no sheets element.
    XmlElement* sheets = XmlDom::Child(root, "sheets", &root.NamespaceUri);
    bookViews = sheets ? &XmlDom::Insert(root, XmlDom::NodeIndex(root, *sheets), std::move(made))
                       : &XmlDom::Append(root, std::move(made));
  }
  std::vector<XmlElement*> views = XmlDom::Children(*bookViews, "workbookView", &root.NamespaceUri);
  if (views.empty())
    views.push_back(&XmlDom::Append(*bookViews, XmlDom::NewElement(root.NamespaceUri, "workbookView")));
  for (XmlElement* view : views) {
    XmlDom::SetAttr(*view, "activeTab", std::to_string(index));
    auto first = PaintNumbers::ParseInt(view->Attr("firstSheet"));
    // A tab strip that starts to the right of the active tab would hide it: firstSheet 5 with
    // index 2 is removed, firstSheet 1 stays.
    if (first && *first > index) XmlDom::RemoveAttr(*view, "firstSheet");
  }
}

int SheetViews::ParseInt(const std::string* value) {
  auto number = PaintNumbers::ParseDouble(value);
  // Written as a negation so that NaN gives 0 as well. Large values are capped before the cast,
  // which is undefined for a double outside the range of int; 2.7 becomes 2.
  if (!number || !(*number > 0)) return 0;
  return *number >= 2147483647.0 ? 2147483647 : static_cast<int>(*number);
}

void SheetViews::ApplySheetViewState(XmlElement& sheetViews, const SheetViewState& state) {
  const std::string& ns = sheetViews.NamespaceUri;
  for (XmlElement* view : XmlDom::Children(sheetViews, "sheetView", &ns)) {
    if (state.Selected) {
      XmlDom::SetAttr(*view, "tabSelected", "1");
    } else {
      XmlDom::RemoveAttr(*view, "tabSelected");
    }
    // A chart sheet has no cells to scroll to or select, so only its tab flag changes.
    if (state.IsChartSheet) continue;
    XmlDom::RemoveAttr(*view, "topLeftCell");

    XmlElement* pane = XmlDom::Child(*view, "pane", &ns);
    std::string cell = "A1";
    std::optional<std::string> activePane;
    const std::string* paneState = pane ? pane->Attr("state") : nullptr;
    if (paneState && (*paneState == "frozen" || *paneState == "frozenSplit")) {
      // A split beyond the sheet still names a cell on it.
      int x = std::min(ParseInt(pane->Attr("xSplit")), OoxmlParts::MaxColumns - 1);
      int y = std::min(ParseInt(pane->Attr("ySplit")), OoxmlParts::MaxRows - 1);
      // The number of frozen columns or rows is also the zero-based index of the first one that
      // scrolls: xSplit 1 and ySplit 2 give row 2, column 1, which is B3, in the bottom right
      // pane.
      if (x > 0 && y > 0) {
        activePane = "bottomRight";
      } else if (y > 0) {
        activePane = "bottomLeft";
      } else if (x > 0) {
        activePane = "topRight";
      }
      if (activePane) {
        cell = Core::Model::A1::ToAddress(y, x);
        XmlDom::SetAttr(*pane, "topLeftCell", cell);
        XmlDom::SetAttr(*pane, "activePane", *activePane);
      }
    }
    // The old selections may name other panes and cells; one new selection replaces them all.
    XmlDom::RemoveChildren(*view,
                           [&](const XmlElement& e) { return e.LocalName == "selection" && e.NamespaceUri == ns; });
    auto selection = XmlDom::NewElement(ns, "selection");
    if (activePane) XmlDom::SetAttr(*selection, "pane", *activePane);
    XmlDom::SetAttr(*selection, "activeCell", cell);
    XmlDom::SetAttr(*selection, "sqref", cell);
    // The schema wants the selection after the pane; without a pane it comes first in the view.
    std::size_t at = pane ? XmlDom::NodeIndex(*view, *pane) + 1 : 0;
    XmlDom::Insert(*view, at, std::move(selection));
  }
}

std::unique_ptr<XmlElement> SheetViews::NewSelectedSheetViews() {
  auto views = XmlDom::NewElement(PaintNamespaces::SpreadsheetMain, "sheetViews");
  auto view = XmlDom::NewElement(PaintNamespaces::SpreadsheetMain, "sheetView");
  XmlDom::SetAttr(*view, "tabSelected", "1");
  XmlDom::SetAttr(*view, "workbookViewId", "0");
  XmlDom::Append(*views, std::move(view));
  return views;
}

}  // namespace Ruvex::Excel
