#pragma once
// How one sheet's views are treated in a copy whose views are reset: reset at
// all, the active sheet's tab selected, and whether the part is a chart sheet
// (whose views only get their tab selection). All false leaves views alone.

namespace Ruvex::Excel {

struct SheetViewState {
  bool Reset = false;
  bool Selected = false;
  bool IsChartSheet = false;

  friend bool operator==(const SheetViewState&, const SheetViewState&) = default;
};

}  // namespace Ruvex::Excel
